/*
 * Drives the move from the legacy data folder to the new one through its phases and failures. A
 * test plants folders, locks or a phase record, runs coordinate_data_dir with no explicit value,
 * then checks the result, the folders and the record. The record goes from prepared to committed,
 * so a failure before the commit leaves prepared behind and a later run can continue from there.
 * Hooks in the scripted file system inject rename and sync errors, and the last tests call the
 * layout and time helpers directly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "datadir/coordinate.hpp"
#include "datadir/legacy_migration.hpp"
#include "layout_fixture.hpp"

namespace datadir {
namespace {

using Kind = DataDirErrorKind;
using Stage = DataDirStage;
using testing::kCommitted;
using testing::kPrepared;
using testing::make_folder;
using testing::read_file;
using testing::write_file;
namespace fs = std::filesystem;

class MigrationTest : public testing::LayoutTest {
 protected:
  std::expected<fs::path, DataDirError> coordinate() { return coordinate_data_dir(request(), fs_); }
  // Creating "run" creates the legacy folder on the way, and the mode 0700 applies to "run" alone.
  // The subfolder has to exist because later tests plant lock files and records in it.
  void make_legacy() {
    make_folder(legacy() / "run", 0700);
    write_file(legacy() / "a.txt", "kept");
  }
  // A failed ASSERT here leaves this helper alone, so the calling test continues with its next
  // line.
  void expect_failure(Kind kind, Stage stage) {
    auto result = coordinate();
    ASSERT_FALSE(result.has_value()) << *result;
    EXPECT_EQ(result.error().kind, kind) << result.error().display_text();
    EXPECT_EQ(result.error().stage, stage) << result.error().display_text();
  }
};

TEST_F(MigrationTest, FreshStartCreatesThePrivateNewFolderAndCommits) {
  auto result = coordinate();
  ASSERT_TRUE(result.has_value()) << result.error().display_text();
  EXPECT_EQ(*result, new_dir());
  EXPECT_EQ(testing::mode_of(new_dir()), 0700u);
  EXPECT_EQ(testing::mode_of(coordination_folder(layout())), 0700u);
  EXPECT_EQ(record(), kCommitted);
  // Nothing was moved on a fresh start, so there is no marker.
  EXPECT_FALSE(fs::exists(new_dir() / kMigrationMarkerName));
}

TEST_F(MigrationTest, LegacyFolderMovesWholeWithAMarkerAndASecondRunChangesNothing) {
  make_legacy();
  auto result = coordinate();
  ASSERT_TRUE(result.has_value()) << result.error().display_text();
  EXPECT_FALSE(fs::exists(legacy()));
  EXPECT_EQ(read_file(new_dir() / "a.txt"), "kept");
  EXPECT_EQ(record(), kCommitted);
  const std::string marker = read_file(new_dir() / kMigrationMarkerName);
  // The marker has a title line followed by from, to, at and version. The comparison stops after
  // "at=" and resumes at the version line because the time differs on each run.
  EXPECT_TRUE(marker.starts_with("Halvane data directory migration\nfrom=" + legacy().native() +
                                 "\nto=" + new_dir().native() + "\nat="))
      << marker;
  EXPECT_TRUE(marker.ends_with("\nversion=" + std::string(product::kVersion) + "\n")) << marker;

  // Replacing the marker's text makes a rewrite visible: if the second run wrote the marker again,
  // "earlier" would be gone.
  write_file(new_dir() / kMigrationMarkerName, "earlier");
  auto again = coordinate();
  ASSERT_TRUE(again.has_value()) << again.error().display_text();
  EXPECT_EQ(read_file(new_dir() / kMigrationMarkerName), "earlier");
}

TEST_F(MigrationTest, AnEmptyNewFolderGivesWayToTheLegacyOne) {
  make_legacy();
  make_folder(new_dir(), 0700);
  ASSERT_TRUE(coordinate().has_value());
  EXPECT_EQ(read_file(new_dir() / "a.txt"), "kept");
}

TEST_F(MigrationTest, AMarkerThatCameWithTheLegacyFolderIsKept) {
  make_legacy();
  // A marker already inside the legacy folder moves along with it, and the new move must not
  // overwrite that older origin.
  write_file(legacy() / kMigrationMarkerName, "from=/older\n");
  ASSERT_TRUE(coordinate().has_value());
  EXPECT_EQ(read_file(new_dir() / kMigrationMarkerName), "from=/older\n");
}

TEST_F(MigrationTest, NothingMovesIntoANewFolderThatHoldsAnything) {
  make_legacy();
  make_folder(new_dir(), 0700);
  // One hidden, empty file is enough to count as content.
  write_file(new_dir() / ".hidden", "");
  expect_failure(Kind::DirectoryConflict, Stage::S3);
  EXPECT_TRUE(fs::exists(legacy() / "a.txt"));
  // The prepared phase was recorded before the conflict stopped the run, and it must not advance
  // to committed.
  EXPECT_EQ(record(), kPrepared);
}

TEST_F(MigrationTest, ALegacyFolderInUseIsLeftAlone) {
  struct Case {
    const char* label;
    // Returns a holder when the case needs a live lock, otherwise an empty optional after planting
    // files. LockHolder can be neither copied nor moved, so it is built in place inside the
    // optional.
    std::function<std::optional<testing::LockHolder>(const fs::path& legacy)> plant;
    Kind kind;
  };
  const Case cases[] = {
      {"ui lock held",
       [](const fs::path& l) { return std::make_optional<testing::LockHolder>(l / "run/ui.lock"); },
       Kind::LegacyBusy},
      {"core lock held",
       [](const fs::path& l) { return std::make_optional<testing::LockHolder>(l / "core.lock"); },
       Kind::LegacyBusy},
      {"engine records, even empty",
       [](const fs::path& l) {
         // The file's existence is what counts; its being empty does not make the folder free to
         // move.
         write_file(l / "run/engine-pids.json", "");
         return std::optional<testing::LockHolder>();
       },
       Kind::LegacyRecoveryRequired},
      {"core lock is a link",
       [](const fs::path& l) {
         // The link points to a harmless regular file that nobody has locked, so the link itself
         // is what makes the check give up.
         write_file(l / "elsewhere", "");
         fs::create_symlink(l / "elsewhere", l / "core.lock");
         return std::optional<testing::LockHolder>();
       },
       Kind::LegacyInspect},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(root());
    make_legacy();
    // The holder stays in scope to the end of this round, which keeps the lock held while
    // coordinate runs.
    auto holder = c.plant(legacy());
    auto result = coordinate();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().display_text(),
              "数据目录启动协调失败(" + std::string(kind_name(c.kind)) + " S3,退出码 78)");
    EXPECT_TRUE(fs::exists(legacy() / "a.txt"));
    EXPECT_FALSE(fs::exists(new_dir()));
    EXPECT_EQ(record(), kPrepared);
  }
}

TEST_F(MigrationTest, AFifoPlantedAsTheLegacyCoreLockCannotHangTheCheck) {
  make_legacy();
  ASSERT_EQ(::mkfifo((legacy() / "core.lock").c_str(), 0600), 0);
  // A blocking open would wait for a writer for ever; the alarm turns that into a failure.
  const auto outcome = testing::run_in_child([&] {
    ::alarm(3);
    // A FIFO in the lock's place counts as not busy, so the expected answer is no reason at all.
    return legacy_dir_busy(legacy()) == std::nullopt ? 0 : 1;
  });
  // If the alarm fires, the status is 128 + 14 = 142 on Linux.
  EXPECT_EQ(outcome.status, 0);
}

// Root reads any file; an unreadable lock file only shows as another user.
TEST_F(MigrationTest, AsAnotherUserAnUnreadableLegacyLockIsReported) {
  // Home, root and legacy folder are opened to 0755 so that the other user can reach the lock
  // file. The file's mode 0000 is then the one obstacle left.
  make_folder(home_.path(), 0755);
  make_folder(root(), 0755);
  make_folder(legacy(), 0755);
  write_file(legacy() / "core.lock", "", 0000);
  const int status = testing::run_as_nobody([&] {
    const auto reason = legacy_dir_busy(legacy());
    // An absent reason also compares unequal here, so the child returns 1 before the next line can
    // dereference it.
    if (reason != "无法检查 core.lock:Permission denied") return 1;
    return legacy_busy_error(*reason, legacy()).kind == Kind::LegacyInspect ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
}

TEST_F(MigrationTest, CommittedRecordOnlyVerifies) {
  // With a committed record the run checks the state and repairs nothing: a missing new folder and
  // a legacy folder beside the new one are both errors. Once the legacy folder is gone, the same
  // record passes.
  set_record(kCommitted);
  expect_failure(Kind::CommittedNewMissing, Stage::S3);
  EXPECT_FALSE(fs::exists(new_dir())) << "a deleted data folder is not recreated";

  make_folder(new_dir(), 0700);
  make_legacy();
  expect_failure(Kind::ExternalLegacyReappeared, Stage::S3);

  fs::remove_all(legacy());
  auto result = coordinate();
  ASSERT_TRUE(result.has_value()) << result.error().display_text();
  EXPECT_EQ(record(), kCommitted);
}

TEST_F(MigrationTest, PreparedRecordWithTheMoveDoneCommits) {
  // A prepared record with no legacy folder and a filled new one is what a run leaves if it stops
  // between rename and commit. The next run just completes the commit.
  set_record(kPrepared);
  make_folder(new_dir(), 0700);
  write_file(new_dir() / "moved", "");
  ASSERT_TRUE(coordinate().has_value());
  EXPECT_EQ(record(), kCommitted);
}

TEST_F(MigrationTest, LegacyPathThatIsNotAFolderIsInvalidLayout) {
  make_folder(root(), 0700);
  write_file(legacy(), "");
  expect_failure(Kind::InvalidLayout, Stage::S3);
}

TEST_F(MigrationTest, FailedRenames) {
  make_legacy();
  // The hook's error stands in for the rename, so the legacy folder stays put. The system error
  // must reach the caller with its code.
  fs_.rename_error = [](const fs::path&, const fs::path&) -> std::optional<OsError> {
    return OsError::from_errno(EXDEV);
  };
  auto kept = coordinate();
  ASSERT_FALSE(kept.has_value());
  EXPECT_EQ(kept.error().kind, Kind::CoordOpen);
  EXPECT_EQ(kept.error().stage, Stage::S4);
  EXPECT_EQ(kept.error().os_error->code, EXDEV);
  EXPECT_TRUE(fs::exists(legacy() / "a.txt"));

  // Someone else moved it between our checks and our rename.
  fs_.rename_error = [](const fs::path& from, const fs::path& to) -> std::optional<OsError> {
    // The hook carries out the rename itself and then reports ENOENT, as if another process had
    // won the race. The expected error is a changed destination without a system error, since the
    // bare ENOENT would mislead.
    fs::rename(from, to);
    return OsError::from_errno(ENOENT);
  };
  auto moved = coordinate();
  ASSERT_FALSE(moved.has_value());
  EXPECT_EQ(moved.error().kind, Kind::DestinationChanged);
  EXPECT_FALSE(moved.error().os_error.has_value());
}

TEST_F(MigrationTest, StepsOfAFailedCommitShowWhatHappened) {
  make_legacy();
  make_folder(new_dir(), 0700);
  // Starting from prepared with an empty new folder makes the run clear that folder and rename the
  // legacy one before the sync error surfaces at stage S5. The message must list the completed
  // steps in order, because the disk has already changed.
  set_record(kPrepared);
  fs_.sync_error = OsError::from_errno(EIO);
  auto failed = coordinate();
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().display_text(),
            "数据目录启动协调失败(CommitRecordFailed S5,退出码 78);已发生:已清理空的新目录、"
            "已把旧目录改名到新位置、已提交新目录选定:Input/output error");
}

TEST(ClassifyDataDirs, NeedsBothIdentifiersSideBySideAndAbsolute) {
  struct Case {
    const char* legacy;
    const char* new_dir;
    bool classified;
  };
  // Identifiers match without regard to case but as whole names, so "Ostrel2" fails. Swapped
  // folders, different parents and relative paths are refused too.
  const Case cases[] = {
      {"/h/app.halvane.Ostrel", "/h/app.halvane.Halvane", true},
      {"/h/APP.halvane.ostrel", "/h/app.HALVANE.halvane", true},
      {"h/app.halvane.Ostrel", "h/app.halvane.Halvane", false},
      {"/a/app.halvane.Ostrel", "/b/app.halvane.Halvane", false},
      {"/h/app.halvane.Halvane", "/h/app.halvane.Ostrel", false},
      {"/h/app.halvane.Ostrel2", "/h/app.halvane.Halvane", false},
  };
  for (const auto& c : cases) {
    auto layout = classify_data_dirs(c.legacy, c.new_dir);
    EXPECT_EQ(layout.has_value(), c.classified) << c.legacy << " " << c.new_dir;
    if (layout) {
      EXPECT_EQ(layout->root, fs::path("/h"));
    } else {
      EXPECT_EQ(layout.error().kind, Kind::InvalidLayout);
    }
  }
}

TEST(MarkerTime, UtcStampAndNoTimeBefore1970) {
  using std::chrono::system_clock;
  EXPECT_EQ(marker_time(system_clock::from_time_t(1700000000)), "20231114T221320Z");
  // One day before the epoch is clamped to the epoch itself.
  EXPECT_EQ(marker_time(system_clock::from_time_t(-86400)), "19700101T000000Z");
}

}  // namespace
}  // namespace datadir
