/*
 * Checks how a command from a configuration becomes the path of an executable. Surrounding blanks
 * are trimmed, an absolute path must name an existing file, a relative path is refused, and a bare
 * name is looked up in the PATH text given as an argument. Failures come back as messages for the
 * user. The fixture builds real files, because the result depends on file types and modes.
 */
#include "mcp_import/find_on_path.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/fixture_home.hpp"
#include "support/scoped_cwd.hpp"

namespace {

namespace fs = std::filesystem;
using mcp_import::find_on_path;

class FindOnPath : public ::testing::Test {
 protected:
  // A file in a folder of the fixture, executable or not.
  std::string file(const std::string& folder, const std::string& name, bool executable) {
    fs::create_directories(home_.path() / folder);
    const auto path = home_.path() / folder / name;
    // The temporary stream closes at the end of this statement, so the content is written before
    // the mode changes.
    std::ofstream(path) << "#!/bin/sh\n";
    ::chmod(path.c_str(), executable ? 0755 : 0644);
    return path.string();
  }
  std::string folder(const std::string& name) { return (home_.path() / name).string(); }

  test_support::FixtureHome home_;
};

TEST_F(FindOnPath, AbsolutePathMustNameAnExistingFile) {
  const auto tool = file("bin", "tool", true);
  EXPECT_EQ(find_on_path("  " + tool + "\t", ""), tool);
  EXPECT_EQ(find_on_path(folder("bin"), "").error(), "找不到文件 " + folder("bin"));
  EXPECT_EQ(find_on_path(folder("bin/none"), "").error(), "找不到文件 " + folder("bin/none"));
  // A NUL would have the check look at another file than the one named.
  EXPECT_FALSE(find_on_path(tool + std::string("\0x", 2), "").has_value());
  // The explicit length keeps the NUL and the "x" after it. Cut at the NUL, the name would be
  // "tool", which does exist in this folder.
  EXPECT_FALSE(find_on_path(std::string("tool\0x", 6), folder("bin")).has_value());
}

TEST_F(FindOnPath, RelativePathsAreRefusedWhateverTheirSlash) {
  EXPECT_EQ(find_on_path(" bin/tool ", "/usr/bin").error(), "bin/tool 是相对路径，请改成绝对路径");
  // A backslash also makes the text a path, so it is not searched for as a bare name.
  EXPECT_EQ(find_on_path("bin\\tool", "/usr/bin").error(), "bin\\tool 是相对路径，请改成绝对路径");
}

TEST_F(FindOnPath, FirstExecutableInTheAbsoluteFoldersOfPath) {
  file("plain", "tool", false);
  const auto second = file("second", "tool", true);
  file("third", "tool", true);
  fs::create_directories(home_.path() / "dir" / "tool");
  // The search has to pass a folder named tool, an empty entry and a file without execute
  // permission before it reaches "second". It must stop there and not go on to "third".
  const std::string path =
      folder("dir") + "::" + folder("plain") + ":" + folder("second") + "/:" + folder("third");
  // The trailing slash of the PATH entry must not be doubled in the result.
  EXPECT_EQ(find_on_path("tool", path), folder("second") + "/tool");
}

TEST_F(FindOnPath, NeverFromTheCurrentOrARelativeFolder) {
  file("here", "tool", true);
  // The lambda limits the changed working folder to the search, so it is restored before the
  // checks run.
  const auto found = [&] {
    const test_support::ScopedCwd in_here(home_.path() / "here");
    // Shells read an empty entry as the current folder. Both that entry and "." would find
    // here/tool if they were followed.
    return find_on_path("tool", ":.:here");
  }();
  EXPECT_EQ(found.error(), "在 PATH 里找不到命令 tool，请先安装它，或改用绝对路径");
  EXPECT_FALSE(find_on_path("tool", "").has_value());
}

}  // namespace
