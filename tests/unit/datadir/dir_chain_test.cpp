/*
 * Checks the walk that splits an absolute path into names, then checks or creates one folder after
 * another down to the target. It also covers the inspection that tells missing, empty and filled
 * folders apart, and the creation of a new data root. The tests watch three things together: what
 * is on disk, which bits the steps mask gained, and the kind and stage of an error. Faults come
 * from a scripted file system, or from running as another user.
 */
#include "datadir/dir_chain.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "fs_fixture.hpp"
#include "scripted_fs.hpp"
#include "support/fixture_home.hpp"

namespace datadir {
namespace {

using Kind = DataDirErrorKind;
using Stage = DataDirStage;
using testing::make_folder;
using testing::mode_of;
using testing::seconds_from_now;
namespace fs = std::filesystem;

TEST(SplitAnchor, KeepsNamesAndRefusesRelativeAndParentSteps) {
  // Single dots, doubled slashes and the trailing slash add no names, leaving a, b and c.
  auto plain = split_anchor("/a/./b//c/");
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->root, "/");
  EXPECT_EQ(plain->names, (std::vector<std::string>{"a", "b", "c"}));

  // A name that is not UTF-8 keeps its bytes, so the walk reaches that very folder.
  auto raw = split_anchor("/caf\xE9");
  ASSERT_TRUE(raw.has_value());
  EXPECT_EQ(raw->names, std::vector<std::string>{"caf\xE9"});

  // "/a/../b" is refused outright and not shortened to "/b"; the empty path counts as relative.
  for (const char* bad : {"relative/path", "/a/../b", "", ".."}) {
    auto split = split_anchor(bad);
    ASSERT_FALSE(split.has_value()) << bad;
    EXPECT_EQ(split.error().kind, Kind::UntrustedPath);
    EXPECT_EQ(split.error().stage, Stage::S1);
  }
}

class DirChainTest : public ::testing::Test {
 protected:
  test_support::FixtureHome home_;
  testing::ScriptedFs fs_;
  std::uint8_t steps_ = 0;
  fs::path root() const { return home_.path(); }
};

TEST_F(DirChainTest, CreatesMissingFoldersPrivateAndNotesIt) {
  auto chain = ensure_dir_chain(fs_, root() / "a" / "b", seconds_from_now(3), steps_);
  ASSERT_TRUE(chain.has_value()) << chain.error().display_text();
  EXPECT_EQ(*chain, root() / "a" / "b");
  EXPECT_EQ(mode_of(root() / "a"), 0700u);
  EXPECT_EQ(mode_of(root() / "a" / "b"), 0700u);
  // Two folders were made, but the mask holds one bit: it records that something was created, not
  // how many.
  EXPECT_EQ(steps_, step::kCoordinationCreated);

  std::uint8_t again = 0;
  ASSERT_TRUE(ensure_dir_chain(fs_, root() / "a" / "b", seconds_from_now(3), again));
  EXPECT_EQ(again, 0) << "nothing was created the second time";
}

TEST_F(DirChainTest, NonUtf8NamesAreCreatedAsNamed) {
  const fs::path raw = root() / "caf\xE9";
  ASSERT_TRUE(ensure_dir_chain(fs_, raw, seconds_from_now(3), steps_));
  EXPECT_TRUE(fs::is_directory(raw));
}

TEST_F(DirChainTest, EveryExistingFolderOnTheWayIsChecked) {
  // In 0775 the group may write, which is enough to refuse the folder. The walk stops there, so
  // inner is never created below it.
  make_folder(root() / "loose", 0775);
  auto chain = ensure_dir_chain(fs_, root() / "loose" / "inner", seconds_from_now(3), steps_);
  ASSERT_FALSE(chain.has_value());
  EXPECT_EQ(chain.error().display_text(),
            "数据目录启动协调失败(CoordOpen S1,退出码 78):group/other 可写 mode=775");
  EXPECT_FALSE(fs::exists(root() / "loose" / "inner"));
}

TEST_F(DirChainTest, FailuresAfterCreatingCarryTheStep) {
  const fs::path refused_after_make = root() / "made";
  // Refuses the folder only once it exists. The walk can therefore create it and fails at the
  // check that follows, which is how the error comes to carry the creation step.
  fs_.checked_dir_error = [&](const fs::path& p) -> std::optional<OsError> {
    if (p == refused_after_make && fs::exists(p)) {
      return OsError::refused(platform::OsErrorCategory::kUnsupported, "数据目录不在本地卷");
    }
    return std::nullopt;
  };
  auto chain = ensure_dir_chain(fs_, refused_after_make, seconds_from_now(3), steps_);
  ASSERT_FALSE(chain.has_value());
  EXPECT_EQ(chain.error().kind, Kind::CoordOpen);
  EXPECT_EQ(chain.error().steps_done, step::kCoordinationCreated);
}

TEST_F(DirChainTest, PassedDeadlineStopsBeforeAnyFolderIsTouched) {
  auto chain = ensure_dir_chain(fs_, root() / "late", seconds_from_now(-1), steps_);
  ASSERT_FALSE(chain.has_value());
  EXPECT_EQ(chain.error().kind, Kind::ParentBudgetExhausted);
  // A passed deadline is reported at stage S2, while the other failures of this walk are reported
  // at S1.
  EXPECT_EQ(chain.error().stage, Stage::S2);
  EXPECT_FALSE(fs::exists(root() / "late"));
}

// Root may create anywhere; a folder it may not write is only seen as another user.
TEST_F(DirChainTest, AsAnotherUserAFolderThatCannotBeCreatedIsCoordOpen) {
  // With 0755 the other user can reach this folder but not create anything in it.
  make_folder(root(), 0755);
  const int status = testing::run_as_nobody([&] {
    RealDataDirFs fs;
    std::uint8_t steps = 0;
    auto chain = ensure_dir_chain(fs, root() / "denied", seconds_from_now(3), steps);
    if (chain) return 1;
    // The mask must still be 0, because a folder that could not be made must not be noted as
    // created.
    const bool expected = chain.error().kind == Kind::CoordOpen &&
                          chain.error().stage == Stage::S1 && chain.error().os_error &&
                          chain.error().os_error->code == EACCES && steps == 0;
    return expected ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
}

TEST_F(DirChainTest, InspectReportsFolderStatesAndErrorsAtTheGivenStage) {
  make_folder(root() / "empty", 0700);
  make_folder(root() / "hidden", 0700);
  // A dot file counts as content, so a folder holding nothing else is not empty.
  testing::write_file(root() / "hidden" / ".x", "");
  testing::write_file(root() / "file", "");
  EXPECT_EQ(inspect_dir_entry(fs_, root() / "missing", Stage::S3), DirState::kMissing);
  EXPECT_EQ(inspect_dir_entry(fs_, root() / "empty", Stage::S3), DirState::kEmpty);
  EXPECT_EQ(inspect_dir_entry(fs_, root() / "hidden", Stage::S3), DirState::kNotEmpty);

  // Asks with S4 where the calls above used S3, to show that the error repeats the stage it was
  // given.
  auto file = inspect_dir_entry(fs_, root() / "file", Stage::S4);
  ASSERT_FALSE(file.has_value());
  EXPECT_EQ(file.error().kind, Kind::InvalidLayout);
  EXPECT_EQ(file.error().stage, Stage::S4);

  // The folder is really empty, so this answer is the sole source of the error. A failed read must
  // not pass for an empty folder.
  fs_.first_entry_answer = [](const fs::path&) -> std::optional<FirstEntry> {
    return FirstEntry{FirstEntry::Kind::kEntryError, {}, OsError::from_errno(EIO)};
  };
  auto unreadable = inspect_dir_entry(fs_, root() / "empty", Stage::S3);
  ASSERT_FALSE(unreadable.has_value());
  EXPECT_EQ(unreadable.error().kind, Kind::InspectNew);
  EXPECT_EQ(unreadable.error().os_error->code, EIO);
}

TEST_F(DirChainTest, NewRootIsCreatedWithItsParents) {
  const fs::path new_dir = root() / "share" / "app.halvane.Halvane";
  ASSERT_TRUE(create_new_root(seconds_from_now(3), fs_, new_dir, steps_));
  EXPECT_EQ(mode_of(new_dir), 0700u);
  // Both share and the folder inside it were missing, which gives the parent and root bits; the
  // third is the bit ensure_dir_chain sets whenever it creates something.
  EXPECT_EQ(steps_, step::kCoordinationCreated | step::kNewParentsCreated | step::kNewRootCreated);

  // By now share exists, so the read-only error strikes the last folder alone. It is CoordOpen
  // again, but at S5 and not the S1 of a plain chain.
  fs_.make_dir_error = [&](const fs::path& p) -> std::optional<OsError> {
    if (p == root() / "share" / "other") return OsError::from_errno(EROFS);
    return std::nullopt;
  };
  std::uint8_t steps = 0;
  auto failed = create_new_root(seconds_from_now(3), fs_, root() / "share" / "other", steps);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().kind, Kind::CoordOpen);
  EXPECT_EQ(failed.error().stage, Stage::S5);
}

}  // namespace
}  // namespace datadir
