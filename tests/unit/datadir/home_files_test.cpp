/*
 * Checks what is derived from a resolved data home: the note shown after a migration, the
 * preferences path and the search for a core file beside a program. The first two tests call
 * functions directly on text or folders, while the last sets environment variables and resolves
 * the home in a forked child.
 */
#include "datadir/home_files.hpp"

#include <gtest/gtest.h>

#include "datadir/guard.hpp"
#include "fs_fixture.hpp"
#include "support/fixture_home.hpp"

namespace datadir {
namespace {

using testing::make_folder;
using testing::write_file;
namespace fs = std::filesystem;

TEST(MigrationNote, TheFirstFromLineDecides) {
  struct Case {
    std::string marker;
    std::optional<std::string> note;
  };
  const std::string tail = " → /data/home";
  // The first line starting with "from=" settles the result, so a blank one yields no note even
  // when /later follows. Surrounding blanks are trimmed, including a carriage return and the
  // ideographic space. Invalid UTF-8 gives no note, and "From=" does not match.
  const Case cases[] = {
      {"Halvane data directory migration\r\nfrom=/old/place\r\nto=/new\r\n",
       "数据目录已迁移:/old/place" + tail},
      {"from=  /old place \t\nto=/new\n", "数据目录已迁移:/old place" + tail},
      {"from=   \nfrom=/later\n", std::nullopt},
      {"from=", std::nullopt},
      {"from=/no/line/feed", "数据目录已迁移:/no/line/feed" + tail},
      {"From=/capital\n", std::nullopt},
      {"header\nfrom=/ok\xE3\x80\x80\n", "数据目录已迁移:/ok" + tail},  // ideographic space
      {"from=/bad\xFF\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(migration_note(c.marker, "/data/home"), c.note) << c.marker;
  }
}

TEST(CoreBeside, OnlyARegularFileOrALinkToOneCounts) {
  test_support::FixtureHome fixture;
  const fs::path dir = fixture.path();
  make_folder(dir / "file", 0700);
  write_file(dir / "file" / "halvane-core", "");
  make_folder(dir / "link", 0700);
  fs::create_symlink(dir / "file" / "halvane-core", dir / "link" / "halvane-core");
  make_folder(dir / "folder" / "halvane-core", 0700);
  make_folder(dir / "none", 0700);

  // The program path itself need not exist; the lookup concerns its neighbour in the same folder.
  EXPECT_TRUE(core_beside(dir / "file" / "halvane"));
  EXPECT_TRUE(core_beside(dir / "link" / "halvane"));
  EXPECT_FALSE(core_beside(dir / "folder" / "halvane"));
  EXPECT_FALSE(core_beside(dir / "none" / "halvane"));
  // A bare name has no folder part, and the answer is no.
  EXPECT_FALSE(core_beside("halvane.exe"));
}

TEST(HomeFiles, PathsAndMarkerComeFromTheResolvedDataHome) {
  test_support::FixtureHome fixture;
  const fs::path data = fixture.path() / "data";
  make_folder(data, 0700);
  write_file(data / "data-dir-migrated.txt", "from=/old\n");
  testing::ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  testing::ScopedEnv ostrel("OSTREL_HOME", data.c_str());
  // The child inherits the variables set above, and whatever resolving the home changes in the
  // process ends with it. Exit codes 1 to 3 tell which step failed.
  const auto outcome = testing::run_in_child([&] {
    if (!force_data_home()) return 1;
    if (ui_prefs_path() != data / "desktop-ui.json") return 2;
    return read_migration_marker() == "数据目录已迁移:/old → " + data.native() ? 0 : 3;
  });
  EXPECT_EQ(outcome.status, 0) << outcome.stderr_text;
  // Reading the marker must leave it in place and unchanged.
  EXPECT_EQ(testing::read_file(data / "data-dir-migrated.txt"), "from=/old\n");
}

}  // namespace
}  // namespace datadir
