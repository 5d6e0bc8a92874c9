/*
 * Checks where the run folder and the command sockets go and how the folder is protected. A socket
 * normally lies in the run folder of its data home. When that path is longer than 100 bytes it
 * moves to another folder, under a name built from a hash of the absolute data home, so processes
 * that agree on the data home also agree on the socket. The path tests need no existing folders,
 * while the run folder tests work in a fixture.
 */
#include "macos/ipc/run_paths.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/fixture_home.hpp"

namespace fs = std::filesystem;

namespace {
// Uses lstat, so a symbolic link would be judged by itself and not by its target.
mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// A data home whose run/<stem>.sock path has exactly `length` bytes. The path need not exist.
fs::path data_home_with_socket_length(std::string_view stem, std::size_t length) {
  // For "host" the fixed part is 5 + 4 + 5 = 14 bytes. A length of 100 leaves 85 letters after the
  // leading slash: 1 + 85 + 14 = 100. `length` must be larger than the fixed part, or the unsigned
  // subtraction wraps.
  const std::size_t fixed = std::string("/run/").size() + stem.size() + std::string(".sock").size();
  return "/" + std::string(length - fixed - 1, 'd');
}

TEST(Fnv1a64, MatchesPublishedVectors) {
  EXPECT_EQ(ipc::fnv1a64_hex(""), "cbf29ce484222325");
  EXPECT_EQ(ipc::fnv1a64_hex("a"), "af63dc4c8601ec8c");
  EXPECT_EQ(ipc::fnv1a64_hex("foobar"), "85944171f73967e8");
}

TEST(DataDirAbsolute, JoinsTheCurrentFolderWithoutFoldingAndRefusesEmpty) {
  EXPECT_FALSE(ipc::data_dir_absolute("").has_value());
  // Folding "/a/../b" to "/b" would name another folder if /a is a symbolic link, so the dots must
  // stay.
  EXPECT_EQ(ipc::data_dir_absolute("/a/../b").value(), fs::path("/a/../b"));
  EXPECT_EQ(ipc::data_dir_absolute("x/../y").value(), fs::current_path() / "x/../y");
}

TEST(CommandSocketPath, StaysInRunUpTo100BytesThenMovesToTheTempFolder) {
  const fs::path fits = data_home_with_socket_length("host", 100);
  // The long role name shortens to the stem "host", so the path has exactly the 100 bytes that
  // still fit. One byte more, below, moves it.
  EXPECT_EQ(ipc::command_socket_path(fits, "Local\\HalvaneRemote.Host").value(),
            fits / "run" / "host.sock");

  const fs::path too_long = data_home_with_socket_length("host", 101);
  const fs::path moved = ipc::command_socket_path(too_long, "host").value();
  EXPECT_EQ(moved.filename(), "hv-" + ipc::fnv1a64_hex(too_long.native()) + "-host.sock");
  EXPECT_NE(moved.parent_path(), too_long / "run");
  // The hash keeps two long data homes apart.
  EXPECT_NE(ipc::command_socket_path(too_long / "x", "host").value(), moved);
}

TEST(CommandSocketPath, HashesTheAbsoluteDataHome) {
  test_support::FixtureHome home;
  // The folder name alone has 100 bytes, which forces the hashed form.
  const fs::path absolute = home.path() / std::string(100, 'd');
  const fs::path old_dir = fs::current_path();
  fs::current_path(home.path());
  // The relative name must be resolved before hashing; otherwise processes started in different
  // folders would look for different sockets.
  const fs::path moved = ipc::command_socket_path(absolute.filename(), "ui").value();
  fs::current_path(old_dir);
  EXPECT_EQ(moved.filename(), "hv-" + ipc::fnv1a64_hex(absolute.native()) + "-ui.sock");
}

TEST(EnsureRunDir, CreatesMissingParentsAndTightensAnExistingFolder) {
  test_support::FixtureHome home;
  const fs::path data = home.path() / "a" / "b";
  EXPECT_EQ(ipc::ensure_run_dir(data).value(), data / "run");
  EXPECT_EQ(mode_of(data / "run"), 0700u);

  ::chmod((data / "run").c_str(), 0755);
  // The folder exists now with mode 0755, so creating it is a no-op and the mode has to be set
  // separately.
  ASSERT_TRUE(ipc::ensure_run_dir(data).has_value());
  EXPECT_EQ(mode_of(data / "run"), 0700u);
}

TEST(EnsureRunDir, ReportsADataHomeThatIsAFile) {
  test_support::FixtureHome home;
  const fs::path file = home.path() / "file";
  { std::ofstream(file) << "x"; }
  EXPECT_FALSE(ipc::ensure_run_dir(file).has_value());
}

}  // namespace
