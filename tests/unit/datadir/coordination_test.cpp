/*
 * Exercises the lock file that coordinates the choice of data directory at startup: opening and
 * locking it, reading its record, and moving that record from empty to prepared to committed. The
 * order is open, claim, commit; tests read the file back from disk to see what was really written.
 * A scripted file system injects faults, and the errors are checked for kind, stage and, where it
 * matters, the steps already done. Deadlines are points in time, so one already past can be passed
 * in directly.
 */
#include "datadir/coordination.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "fs_fixture.hpp"
#include "layout_fixture.hpp"
#include "product.hpp"
#include "scripted_fs.hpp"
#include "support/fixture_home.hpp"

namespace datadir {
namespace {

using Kind = DataDirErrorKind;
using Stage = DataDirStage;
using testing::mode_of;
using testing::read_file;
using testing::seconds_from_now;
using testing::write_file;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing::kCommitted;
using testing::kPrepared;

// The fixture is built anew for each test, so folders, scripted faults and steps do not carry
// over. A lock goes on using fs_ after opening, which is why faults set later still reach claim
// and commit.
class CoordinationTest : public ::testing::Test {
 protected:
  test_support::FixtureHome home_;
  testing::ScriptedFs fs_;
  std::uint8_t steps_ = 0;

  DataDirLayout layout() const {
    const fs::path root = home_.path() / "share";
    return {root, root / product::kLegacyIdentifier, root / product::kDataIdentifier};
  }
  fs::path lock_path() const { return coordination_folder(layout()) / "coord.lock"; }
  DataDirRequest request(Deadline deadline) const {
    return {"/", std::nullopt, layout(), deadline};
  }

  // The deadline is counted from each call. Tests pass 0.1 seconds when the lock must already be
  // free, so a lock left held shows up as a failure.
  std::expected<CoordinationLock, DataDirError> open(double seconds = 3) {
    return open_coordination(request(seconds_from_now(seconds)), fs_, layout(), steps_);
  }
  // A lock on a record whose bytes the test chose.
  CoordinationLock open_with_record(const std::string& bytes) {
    // The record is written before the lock is taken, with the same 0600 mode that opening gives a
    // new lock file. The returned lock belongs to the caller and is held until it goes out of
    // scope.
    fs::create_directories(coordination_folder(layout()));
    write_file(lock_path(), bytes, 0600);
    auto lock = open();
    EXPECT_TRUE(lock.has_value()) << lock.error().display_text();
    return std::move(*lock);
  }
};

TEST_F(CoordinationTest, OpeningCreatesPrivateFolderAndLockFile) {
  auto lock = open();
  ASSERT_TRUE(lock.has_value()) << lock.error().display_text();
  EXPECT_EQ(mode_of(layout().root), 0700u);
  EXPECT_EQ(mode_of(coordination_folder(layout())), 0700u);
  EXPECT_EQ(mode_of(lock_path()), 0600u);
  EXPECT_EQ(lock->path(), lock_path());
  EXPECT_EQ(steps_, step::kCoordinationCreated);
  // Opening writes no record; the file stays empty until a phase is claimed.
  EXPECT_EQ(read_file(lock_path()), "");
}

// The first lock is a temporary that dies at the end of its statement, and its destruction is what
// frees the file.
TEST_F(CoordinationTest, ReleasingTheLockLetsTheNextOpenerIn) {
  { ASSERT_TRUE(open().has_value()); }
  EXPECT_TRUE(open(0.1).has_value());
}

TEST_F(CoordinationTest, AnotherProcessHoldingTheLockMakesUsWaitUntilTheDeadline) {
  ASSERT_TRUE(open().has_value());  // creates the folder and the file
  testing::LockHolder holder(lock_path());
  const auto started = std::chrono::steady_clock::now();
  const Deadline deadline = started + 300ms;
  std::uint8_t steps = 0;
  auto lock = open_coordination(request(deadline), fs_, layout(), steps);
  const auto ended = std::chrono::steady_clock::now();
  ASSERT_FALSE(lock.has_value());
  EXPECT_EQ(lock.error().display_text(), "数据目录启动协调失败(CoordTimeout S2,退出码 78)");
  // Ending no earlier than the deadline shows that the wait was used in full; the sleep limit
  // below keeps a release from going unnoticed for long.
  EXPECT_GE(ended, deadline);
  for (const auto sleep : fs_.sleeps) EXPECT_LE(sleep, 20ms);
  EXPECT_FALSE(fs_.sleeps.empty()) << "waits by polling";
}

TEST_F(CoordinationTest, ALockReleasedWhileWaitingIsTaken) {
  ASSERT_TRUE(open().has_value());
  testing::LockHolder holder(lock_path());
  // The release comes after 150 ms, well within the 3 second deadline, so the open has to poll
  // first and then succeed.
  std::thread releaser([&] {
    std::this_thread::sleep_for(150ms);
    holder.release();
  });
  auto lock = open(3);
  // Join before the assertion: a failed ASSERT returns from the test, and destroying a thread that
  // is still joinable ends the whole program.
  releaser.join();
  ASSERT_TRUE(lock.has_value()) << lock.error().display_text();
  EXPECT_FALSE(fs_.sleeps.empty());
}

TEST_F(CoordinationTest, LockFileAndLockFailures) {
  // Creates the folder and the lock file up front, so each case below fails at its own fault and
  // not while creating them.
  ASSERT_TRUE(open().has_value());
  struct Case {
    const char* label;
    std::function<void(testing::ScriptedFs&)> script;
    Kind kind;
    Stage stage;
    const char* os_text;  // nullptr: none
  };
  // Failing to open the file is stage S1, failing to lock it S2. A refusal keeps its own text, an
  // errno gives the system's text, and a replaced path carries no system error because no call
  // failed.
  const Case cases[] = {
      {"lock file refused",
       [](auto& fs) {
         fs.lock_file_error = [](const fs::path&) -> std::optional<OsError> {
           return OsError::refused(platform::OsErrorCategory::kPermissionDenied,
                                   "锁权限异常 mode=644");
         };
       },
       Kind::CoordOpen, Stage::S1, "锁权限异常 mode=644"},
      {"lock call fails",
       [](auto& fs) { fs.lock_answers.push_back(std::unexpected(OsError::from_errno(ENOLCK))); },
       Kind::CoordLock, Stage::S2, "No locks available"},
      {"path replaced before locking", [](auto& fs) { fs.names_file = false; },
       Kind::CoordIdentityChanged, Stage::S2, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A new file system for each case keeps one case's fault from reaching the next.
    testing::ScriptedFs fs;
    c.script(fs);
    std::uint8_t steps = 0;
    auto lock = open_coordination(request(seconds_from_now(3)), fs, layout(), steps);
    ASSERT_FALSE(lock.has_value());
    EXPECT_EQ(lock.error().kind, c.kind);
    EXPECT_EQ(lock.error().stage, c.stage);
    if (c.os_text) {
      ASSERT_TRUE(lock.error().os_error.has_value());
      EXPECT_EQ(lock.error().os_error->text(), c.os_text);
    } else {
      EXPECT_FALSE(lock.error().os_error.has_value());
    }
  }
}

TEST_F(CoordinationTest, AFailedOpenLeavesTheLockFree) {
  fs_.names_file = false;
  ASSERT_FALSE(open().has_value());
  // Clears the scripted answer, so the next open can succeed if the failed one let go of its lock.
  fs_.names_file.reset();
  EXPECT_TRUE(open(0.1).has_value());
}

TEST(CoordinationRecord, ParsesOnlyTheExactRecords) {
  EXPECT_EQ(coordination_record(CoordinationPhase::kPrepared), kPrepared);
  EXPECT_EQ(coordination_record(CoordinationPhase::kCommitted), kCommitted);
  EXPECT_EQ(parse_coordination_phase(""), CoordinationPhase::kEmpty);
  EXPECT_EQ(parse_coordination_phase(kPrepared), CoordinationPhase::kPrepared);
  EXPECT_EQ(parse_coordination_phase(kCommitted), CoordinationPhase::kCommitted);
  // Parsing compares bytes exactly, without trimming or folding case. The last entry is as long as
  // reading allows, yet is still no record.
  const std::string malformed[] = {
      "HALVANE-DATADIR-1 phase=P",                // no line feed
      "HALVANE-DATADIR-1 phase=P\r\n",            // carriage return
      "\xEF\xBB\xBFHALVANE-DATADIR-1 phase=N\n",  // byte-order mark
      kCommitted + "\n",                          // a second line
      "HALVANE-DATADIR-2 phase=N\n",              // another version
      "HALVANE-DATADIR-1 phase=X\n",
      "halvane-datadir-1 phase=n\n",
      std::string(128, 'x'),
  };
  for (const auto& bytes : malformed) {
    auto phase = parse_coordination_phase(bytes);
    ASSERT_FALSE(phase.has_value()) << bytes;
    EXPECT_EQ(phase.error().kind, Kind::CoordProtocol);
    EXPECT_EQ(phase.error().stage, Stage::S2);
  }
}

TEST_F(CoordinationTest, ReadingStopsPast128Bytes) {
  // Reading checks length and not content: 128 bytes of x come back whole, though parsing would
  // refuse them.
  auto lock128 = open_with_record(std::string(128, 'x'));
  auto exact = read_coordination_record(lock128.file());
  ASSERT_TRUE(exact.has_value());
  EXPECT_EQ(exact->size(), 128u);

  // Rewrites the file while the lock is held, and the lock's open file must see the new 4096
  // bytes. Nothing fails in the system, so the error carries no system error.
  write_file(lock_path(), std::string(4096, 'x'), 0600);
  auto long_record = read_coordination_record(lock128.file());
  ASSERT_FALSE(long_record.has_value());
  EXPECT_EQ(long_record.error().kind, Kind::CoordProtocol);
  EXPECT_FALSE(long_record.error().os_error.has_value());
}

TEST_F(CoordinationTest, ClaimThenCommitMovesTheRecordForward) {
  auto lock = open_with_record("");
  EXPECT_EQ(claim_coordination_phase(lock, seconds_from_now(3)), CoordinationPhase::kPrepared);
  EXPECT_EQ(read_file(lock_path()), kPrepared);
  // A record left in phase P by a stopped process is continued, not rewritten.
  EXPECT_EQ(claim_coordination_phase(lock, seconds_from_now(3)), CoordinationPhase::kPrepared);
  ASSERT_TRUE(commit_coordination_phase(lock, seconds_from_now(3), 0));
  EXPECT_EQ(read_file(lock_path()), kCommitted);
  EXPECT_EQ(claim_coordination_phase(lock, seconds_from_now(3)), CoordinationPhase::kCommitted);
  // Committing twice succeeds and leaves the record as it is.
  ASSERT_TRUE(commit_coordination_phase(lock, seconds_from_now(3), 0));
  EXPECT_EQ(read_file(lock_path()), kCommitted);
}

TEST_F(CoordinationTest, ClaimAndCommitFailures) {
  {
    // Each block ends by releasing its lock; without the braces the next open would wait for this
    // one until its deadline.
    auto lock = open_with_record("");
    // The deadline passed a second ago, and the file is still empty afterwards, so the check comes
    // before the write.
    auto late = claim_coordination_phase(lock, seconds_from_now(-1));
    ASSERT_FALSE(late.has_value());
    EXPECT_EQ(late.error().kind, Kind::ParentBudgetExhausted);
    EXPECT_EQ(late.error().stage, Stage::S2);
    EXPECT_EQ(read_file(lock_path()), "");

    // An empty record cannot be committed; a claim has to come first. This error reports no steps
    // even though kLegacyRenamed was passed in.
    auto empty = commit_coordination_phase(lock, seconds_from_now(3), step::kLegacyRenamed);
    ASSERT_FALSE(empty.has_value());
    EXPECT_EQ(empty.error().kind, Kind::CoordProtocol);
    EXPECT_EQ(empty.error().stage, Stage::S5);
    EXPECT_EQ(empty.error().steps_done, 0);

    fs_.sync_error = OsError::from_errno(EIO);
    auto unsynced = claim_coordination_phase(lock, seconds_from_now(3));
    ASSERT_FALSE(unsynced.has_value());
    EXPECT_EQ(unsynced.error().kind, Kind::CoordProtocol);
    EXPECT_EQ(unsynced.error().os_error->code, EIO);
  }
  {
    // The sync fault is lifted for the opening and set again afterwards, so that the commit is the
    // call that meets it.
    fs_.sync_error.reset();
    auto lock = open_with_record(kPrepared);
    fs_.sync_error = OsError::from_errno(EIO);
    auto failed = commit_coordination_phase(lock, seconds_from_now(3), step::kLegacyRenamed);
    ASSERT_FALSE(failed.has_value());
    // The text lists the commit step as well as the rename passed in: a failed sync does not prove
    // that the record was not written.
    EXPECT_EQ(
        failed.error().display_text(),
        "数据目录启动协调失败(CommitRecordFailed S5,退出码 78);已发生:已把旧目录改名到新位置、"
        "已提交新目录选定:Input/output error");
  }
  {
    fs_.sync_error.reset();
    auto lock = open_with_record(kPrepared);
    auto late = commit_coordination_phase(lock, seconds_from_now(-1), step::kLegacyRenamed);
    ASSERT_FALSE(late.has_value());
    EXPECT_EQ(late.error().kind, Kind::ParentBudgetExhausted);
    EXPECT_EQ(late.error().steps_done, step::kLegacyRenamed);
    // The record is still prepared after a late commit, so a later claim can continue from it.
    EXPECT_EQ(read_file(lock_path()), kPrepared);
  }
}

TEST_F(CoordinationTest, CommitRefusesALockFileReplacedAfterLocking) {
  auto lock = open_with_record(kPrepared);
  // The replacement has the same bytes and mode, so just the file's identity differs. The lock
  // stays on the old file, and another process could lock the new one at the same time.
  write_file(coordination_folder(layout()) / "replacement", kPrepared, 0600);
  fs::rename(coordination_folder(layout()) / "replacement", lock_path());
  auto commit = commit_coordination_phase(lock, seconds_from_now(3), 0);
  ASSERT_FALSE(commit.has_value());
  EXPECT_EQ(commit.error().kind, Kind::CoordIdentityChanged);
  EXPECT_EQ(commit.error().stage, Stage::S5);
  EXPECT_EQ(read_file(lock_path()), kPrepared) << "the replacement is not written";
}

TEST_F(CoordinationTest, AsAnotherUserALockFileThatCannotBeCreatedIsCoordOpen) {
  // Mode 0755 lets another user enter these folders but not write to them, so the refusal comes at
  // creating the lock file.
  testing::make_folder(home_.path(), 0755);
  testing::make_folder(coordination_folder(layout()), 0755);
  testing::make_folder(layout().root, 0755);
  const int status = testing::run_as_nobody([&] {
    // Uses the real file system, because EACCES has to come from the system's own permission
    // check. The status returned is 0 for the expected error, 1 if opening worked and 2 for a
    // different error.
    RealDataDirFs fs;
    std::uint8_t steps = 0;
    auto lock = open_coordination(request(seconds_from_now(3)), fs, layout(), steps);
    if (lock) return 1;
    const auto& error = lock.error();
    return error.kind == Kind::CoordOpen && error.stage == Stage::S1 && error.os_error &&
                   error.os_error->code == EACCES
               ? 0
               : 2;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace datadir
