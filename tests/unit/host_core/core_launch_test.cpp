/*
 * Covers what the host decides before it launches a core: the time budget, the argument list, PATH
 * and the other variables, and which executable to run. The first tests only pass values in and
 * compare results. The LocateCore tests build small folder trees with real scripts and links under
 * the data folder, then ask locate_core_exe or resolve_core_program what they find there.
 */
#include "macos/host/core_launch.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host_fixture.hpp"
#include "macos/host/core_locate.hpp"
#include "support/scoped_cwd.hpp"
#include "support/scoped_env.hpp"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using halvane::host::completed_path;
using halvane::host::core_arguments;
using halvane::host::core_environment;
using halvane::host::first_launch_budget;
using halvane::host::locate_core_exe;
using halvane::host::resolve_core_program;
using ::testing::ElementsAre;
using ::testing::Pair;

// The budget is in whole milliseconds, rounded down, so 2500999 us gives 2500. Less than 1 ms
// left, or a deadline already passed, still gives 1, and ten minutes are cut to 60000.
TEST(CoreLaunch, FirstBudgetIsTheTimeLeftClampedToOneMinute) {
  const auto now = std::chrono::steady_clock::time_point(100s);
  struct Case {
    std::chrono::microseconds left;
    std::uint64_t budget;
  } cases[] = {{-5s, 1},          {0s, 1},          {400us, 1},   {2500ms, 2500},
               {2500999us, 2500}, {59999ms, 59999}, {60s, 60000}, {10min, 60000}};
  for (const auto& c : cases) {
    EXPECT_EQ(first_launch_budget(now + c.left, now), c.budget) << c.left.count() << " us left";
  }
}

// The folder stays one argument, with its space and its ".." untouched, and the budget becomes
// decimal text.
TEST(CoreLaunch, CommandLineKeepsTheDataFolderAsStored) {
  EXPECT_THAT(core_arguments("rel/../data home", 2500),
              ElementsAre("--data-dir", "rel/../data home", "--require-datadir-protocol", "1",
                          "--datadir-budget-ms", "2500"));
}

// Missing folders are appended, so the host's own entries keep their order and come first.
// Presence is judged by the normalised folder: "/usr//local/./bin" counts as /usr/local/bin, but
// "/opt/homebrew", "/usr/local/bin/x" and the relative "opt/homebrew/bin" match nothing. An unset
// and an empty PATH both start from the four system folders.
TEST(CoreLaunch, PathGetsTheToolFoldersThatItLacks) {
  struct Case {
    std::optional<std::string_view> host;
    std::string core;
  } cases[] = {
      {std::nullopt, "/usr/bin:/bin:/usr/sbin:/sbin:/opt/homebrew/bin:/usr/local/bin"},
      {"", "/usr/bin:/bin:/usr/sbin:/sbin:/opt/homebrew/bin:/usr/local/bin"},
      {"/usr/local/bin:/usr/bin", "/usr/local/bin:/usr/bin:/opt/homebrew/bin"},
      {"/opt/homebrew/bin/:/usr//local/./bin", "/opt/homebrew/bin/:/usr//local/./bin"},
      {"/opt/homebrew:/usr/local/bin/x",
       "/opt/homebrew:/usr/local/bin/x:/opt/homebrew/bin:/usr/local/bin"},
      {"opt/homebrew/bin", "opt/homebrew/bin:/opt/homebrew/bin:/usr/local/bin"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(completed_path(c.host), c.core) << c.host.value_or("(unset)");
  }
}

// A home that is not set is still listed, paired with nullopt, which tells a variable to be
// removed from one that is merely inherited.
TEST(CoreLaunch, EnvironmentSetsOrRemovesTheHomesAndNamesTheHost) {
  datadir::DataHome with_homes{
      .data_dir = "d", .home = "/Users/a", .ostrel_home = "/x/h", .deadline = {}};
  EXPECT_THAT(core_environment(with_homes, "/bin", 4242),
              ElementsAre(Pair("PATH", "/bin"), Pair("HOME", "/Users/a"),
                          Pair("OSTREL_HOME", "/x/h"), Pair("OSTREL_PARENT_PID", "4242")));
  datadir::DataHome without{.data_dir = "d", .home = {}, .ostrel_home = {}, .deadline = {}};
  EXPECT_THAT(core_environment(without, "/bin", 7),
              ElementsAre(Pair("PATH", "/bin"), Pair("HOME", std::nullopt),
                          Pair("OSTREL_HOME", std::nullopt), Pair("OSTREL_PARENT_PID", "7")));
}

class LocateCore : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = host_test::data_dir() / "locate";
    fs::create_directories(root_ / "app");
  }

  // The folders come first because write_script does not create them, and its permissions call
  // throws when the file could not be made.
  fs::path executable(const fs::path& path) {
    fs::create_directories(path.parent_path());
    return host_test::write_script(path, "exit 0");
  }

  fs::path root_;
  // Some tests change OSTREL_CORE with plain setenv. GoogleTest builds a new fixture object for
  // each test, so this scope spans exactly one of them.
  test_support::ScopedEnv core_variable_{"OSTREL_CORE", nullptr};
};

TEST_F(LocateCore, CoreBesideTheExecutableWinsOverTheEnvironment) {
  const fs::path beside = executable(root_ / "app" / "halvane-core");
  ::setenv("OSTREL_CORE", "/elsewhere/halvane-core", 1);
  EXPECT_EQ(locate_core_exe(root_ / "app" / "halvane"), beside);
}

// The answer is the path of the link itself, not of its target. A folder with the right name is
// passed over, which leaves the bare name.
TEST_F(LocateCore, LinkToACoreBesideCountsButAFolderDoesNot) {
  const fs::path real = executable(root_ / "real" / "halvane-core");
  fs::create_symlink(real, root_ / "app" / "halvane-core");
  EXPECT_EQ(locate_core_exe(root_ / "app" / "halvane"), root_ / "app" / "halvane-core");

  fs::create_directories(root_ / "other" / "halvane-core");
  EXPECT_EQ(locate_core_exe(root_ / "other" / "halvane"), "halvane-core");
}

// "/missing/core" is returned although no such file exists. An empty value, or one with the byte
// 0xff, which is not valid UTF-8, is passed over and the bare name comes back.
TEST_F(LocateCore, EnvironmentIsTakenUncheckedUnlessEmpty) {
  ::setenv("OSTREL_CORE", "/missing/core", 1);
  EXPECT_EQ(locate_core_exe(root_ / "app" / "halvane"), "/missing/core");
  ::setenv("OSTREL_CORE", "", 1);
  EXPECT_EQ(locate_core_exe(root_ / "app" / "halvane"), "halvane-core");
  ::setenv("OSTREL_CORE", "/bad\xff/core", 1);
  EXPECT_EQ(locate_core_exe(root_ / "app" / "halvane"), "halvane-core");
}

TEST_F(LocateCore, DevelopmentCheckoutBuildOfTheSameProfileComesFirst) {
  const fs::path checkout = root_ / "checkout";
  fs::create_directories(checkout / "core");
  std::ofstream(checkout / "CMakeLists.txt") << "";
  // The executable lies in apps/desktop/target/release, while the cores lie in target/debug and
  // target/release of the checkout itself.
  const fs::path exe = checkout / "apps" / "desktop" / "target" / "release" / "halvane";
  fs::create_directories(exe.parent_path());
  // With only a debug core present, the release executable still takes it. Once a release core
  // exists as well, that one wins.
  const fs::path debug = executable(checkout / "target" / "debug" / "halvane-core");
  EXPECT_EQ(locate_core_exe(exe), debug);
  const fs::path release = executable(checkout / "target" / "release" / "halvane-core");
  EXPECT_EQ(locate_core_exe(exe), release);

  // Without the checkout's manifest it is not a checkout.
  fs::remove(checkout / "CMakeLists.txt");
  EXPECT_EQ(locate_core_exe(exe), "halvane-core");
}

TEST_F(LocateCore, BareNameIsFoundOnlyInAbsoluteFoldersOfThePath) {
  const fs::path found = executable(root_ / "bin" / "halvane-core");
  executable(root_ / "cwd" / "halvane-core");
  // From this folder the entry "cwd" leads to a real script, so a search through relative entries
  // would find it before the one in bin.
  const test_support::ScopedCwd in_root(root_);
  const std::string path = "cwd:" + (root_ / "missing").string() + ":" + (root_ / "bin").string();
  EXPECT_EQ(resolve_core_program("halvane-core", path), found);
  EXPECT_EQ(resolve_core_program("halvane-core", "cwd:/nowhere"), std::nullopt);
  EXPECT_EQ(resolve_core_program("halvane-core", ""), std::nullopt);
  // An absolute path comes back as given, although nothing was created there.
  EXPECT_EQ(resolve_core_program("/abs/halvane-core", path), "/abs/halvane-core");
}

}  // namespace
