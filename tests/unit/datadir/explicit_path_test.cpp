/*
 * Exercises requests that name a data folder explicitly, with and without a layout of default
 * folders. The plain tests build requests by hand, without a layout. The fixture tests lay out
 * real folders under a private home, send the value through coordinate_data_dir and compare the
 * returned path or the error's kind, stage and system text. State on disk carries over between the
 * calls inside one test, so the order of set-up and calls matters, and several tests read the lock
 * record afterwards to show whether a choice was stored.
 */
#include "datadir/explicit_path.hpp"

#include <gtest/gtest.h>

#include "datadir/coordinate.hpp"
#include "layout_fixture.hpp"

namespace datadir {
namespace {

using Kind = DataDirErrorKind;
using Stage = DataDirStage;
using testing::kCommitted;
using testing::kPrepared;
using testing::make_folder;
namespace fs = std::filesystem;

TEST(ExplicitDataDir, WithoutDefaultFoldersTheValueIsTakenAsItStands) {
  struct Case {
    const char* base;
    std::optional<std::string> value;
    const char* data_dir;
  };
  // An empty value gives the same result as no value. An absolute value replaces the base, while a
  // relative one is appended to it. With base "." and value "rel" the result stays "./rel",
  // neither made absolute nor normalized.
  const Case cases[] = {
      {"/work", std::nullopt, "/work/ostrel-data"},
      {"/work", "", "/work/ostrel-data"},
      {"/work", "/elsewhere/data", "/elsewhere/data"},
      {"/work", "rel/data", "/work/rel/data"},
      {".", std::nullopt, "./ostrel-data"},
      {".", "rel", "./rel"},
  };
  for (const auto& c : cases) {
    const DataDirRequest request{c.base, c.value, std::nullopt, testing::seconds_from_now(3)};
    testing::ScriptedFs fs;
    // Any attempt to create a folder becomes a test failure, which shows that the path is worked
    // out without touching the disk. ADD_FAILURE is used because the ASSERT macros cannot return
    // from a lambda with a result.
    fs.make_dir_error = [](const fs::path& p) -> std::optional<OsError> {
      ADD_FAILURE() << "touched " << p;
      return std::nullopt;
    };
    auto data_dir = coordinate_data_dir(request, fs);
    ASSERT_TRUE(data_dir.has_value()) << data_dir.error().display_text();
    // Text is compared because path equality is looser: it treats /work//rel and /work/rel as the
    // same.
    EXPECT_EQ(data_dir->native(), c.data_dir);
  }
}

TEST(ExplicitDataDir, ValidationRefusesNulAndOverlongValues) {
  const auto request = [](std::string value) {
    return DataDirRequest{"/work", std::move(value), std::nullopt, testing::seconds_from_now(3)};
  };
  // The explicit length of 4 keeps the NUL and the "b" after it. Built from the bare literal, the
  // string would end at "/a" and test nothing.
  auto nul = explicit_data_dir(request(std::string("/a\0b", 4)));
  ASSERT_FALSE(nul.has_value());
  EXPECT_EQ(nul.error().kind, Kind::InvalidInput);
  EXPECT_EQ(nul.error().stage, Stage::S0);

  // The slash plus 8191 letters makes 8192 bytes, the longest value that passes. One more byte,
  // 8193, is refused.
  const std::string longest = "/" + std::string(8191, 'a');
  EXPECT_TRUE(explicit_data_dir(request(longest)).has_value());
  auto overlong = explicit_data_dir(request(longest + "a"));
  ASSERT_FALSE(overlong.has_value());
  EXPECT_EQ(overlong.error().kind, Kind::UnsupportedPath);
  EXPECT_EQ(overlong.error().stage, Stage::S0);
}

class ExplicitPathTest : public testing::LayoutTest {
 protected:
  fs::path place() const { return home_.path() / "place"; }
  // Each call builds a new request, so it gets its own three-second deadline and uses the fixture
  // home as base.
  std::expected<fs::path, DataDirError> coordinate(const std::string& value) {
    return coordinate_data_dir(request(value), fs_);
  }
};

TEST_F(ExplicitPathTest, AGoodFolderIsUsedAsItIsAndNothingIsClaimed) {
  make_folder(place() / "data", 0700);
  auto absolute = coordinate((place() / "data").native());
  ASSERT_TRUE(absolute.has_value()) << absolute.error().display_text();
  EXPECT_EQ(*absolute, place() / "data");
  // read_file returns an empty string for a missing file too, so this holds whether the lock file
  // is empty or absent.
  EXPECT_EQ(record(), "") << "an explicit folder is chosen under the lock, never recorded";

  auto relative = coordinate("place/./data");  // base_dir is the fixture home
  ASSERT_TRUE(relative.has_value()) << relative.error().display_text();
  EXPECT_EQ(*relative, place() / "data");

  // The ".." is resolved before the path is returned, so the caller gets the plain spelling.
  auto back_up = coordinate("place/data/../data");
  ASSERT_TRUE(back_up.has_value()) << back_up.error().display_text();
  EXPECT_EQ(*back_up, place() / "data");
}

TEST_F(ExplicitPathTest, RefusedPaths) {
  make_folder(place() / "loose", 0775);
  // The inner folder is private itself. Its case expects the parent's mode=775 in the text, which
  // shows that the folders above the target are checked as well.
  make_folder(place() / "loose" / "inner", 0700);
  make_folder(place() / "good", 0700);
  fs::create_directory_symlink(place() / "good", place() / "link");
  // This folder carries the product's identifier but lies outside the layout's root, so it is
  // refused as unclassified although its mode is fine.
  make_folder(place() / "elsewhere" / product::kDataIdentifier, 0700);
  // The alias case steps out of this folder and back in, ending at the default new folder under
  // another spelling. Written plainly, the same folder is accepted.
  make_folder(new_dir(), 0700);
  struct Case {
    std::string value;
    Kind kind;
    Stage stage;
    const char* os_text;  // nullptr: none
  };
  const std::string p = place().native();
  const Case cases[] = {
      {p + "/loose", Kind::UntrustedPath, Stage::S3, "group/other 可写 mode=775"},
      {p + "/loose/inner", Kind::UntrustedPath, Stage::S3, "group/other 可写 mode=775"},
      {p + "/link", Kind::UntrustedPath, Stage::S3, "Too many levels of symbolic links"},
      {p + "/missing", Kind::UntrustedPath, Stage::S3, "No such file or directory"},
      {"/../..", Kind::UntrustedPath, Stage::S3, nullptr},
      {legacy().native(), Kind::ExplicitLegacyRefused, Stage::S0, nullptr},
      {new_dir().native() + "/../" + std::string(product::kDataIdentifier), Kind::UnsupportedAlias,
       Stage::S3, nullptr},
      {p + "/elsewhere/" + std::string(product::kDataIdentifier), Kind::UnclassifiedProductPath,
       Stage::S3, nullptr},
      {"/" + std::string(8192, 'a'), Kind::UnsupportedPath, Stage::S0, nullptr},
  };
  for (const auto& c : cases) {
    // Cutting the trace to 120 characters keeps the overlong case from flooding the failure
    // output.
    SCOPED_TRACE(c.value.substr(0, 120));
    auto result = coordinate(c.value);
    ASSERT_FALSE(result.has_value()) << *result;
    EXPECT_EQ(result.error().kind, c.kind) << result.error().display_text();
    EXPECT_EQ(result.error().stage, c.stage);
    if (c.os_text) {
      ASSERT_TRUE(result.error().os_error.has_value());
      EXPECT_EQ(result.error().os_error->text(), c.os_text);
    } else {
      EXPECT_FALSE(result.error().os_error.has_value());
    }
  }
}

TEST_F(ExplicitPathTest, LegacyPathIsRefusedBeforeAnythingIsLocked) {
  // The refusal comes at stage S0, so not even the coordination folder that holds the lock file
  // has been created.
  auto result = coordinate(legacy().native());
  ASSERT_FALSE(result.has_value());
  EXPECT_FALSE(fs::exists(coordination_folder(layout())));
}

TEST_F(ExplicitPathTest, ARelativePathWalksTheCurrentFolderToo) {
  make_folder(place() / "open", 0777);
  make_folder(place() / "open" / "data", 0700);
  // The value "data" names a private folder, but the base it starts from has mode 0777. The
  // expected text reports 777, so the refusal comes from the base.
  const DataDirRequest from_open{place() / "open", "data", layout(), testing::seconds_from_now(3)};
  auto result = coordinate_data_dir(from_open, fs_);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, Kind::UntrustedPath);
  EXPECT_EQ(result.error().os_error->text(), "group/other 可写 mode=777");
}

TEST_F(ExplicitPathTest, PassedDeadlineStopsTheWalk) {
  make_folder(place(), 0700);
  // The private folder and an empty lock file are in place beforehand. The request's deadline lies
  // one second in the past, and the error must report the spent time budget.
  set_record("");
  auto result = coordinate_data_dir(request(place().native(), -1), fs_);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, Kind::ParentBudgetExhausted);
}

// Three steps share one disk state. Naming the new default folder first creates and commits it,
// then a legacy folder beside a committed record is an error. Last, the record is set back to
// prepared.
TEST_F(ExplicitPathTest, TheNewDefaultFolderFollowsTheDefaultProtocolWithoutTakingOverLegacy) {
  auto fresh = coordinate(new_dir().native());
  ASSERT_TRUE(fresh.has_value()) << fresh.error().display_text();
  EXPECT_EQ(*fresh, new_dir());
  EXPECT_EQ(testing::mode_of(new_dir()), 0700u);
  EXPECT_EQ(record(), kCommitted);

  make_folder(legacy(), 0700);
  auto reappeared = coordinate(new_dir().native());
  ASSERT_FALSE(reappeared.has_value());
  EXPECT_EQ(reappeared.error().kind, Kind::ExternalLegacyReappeared);

  // In the prepared phase the default route would move the legacy folder over an empty new one. An
  // explicit value must refuse instead, leaving both the legacy folder and the record as they
  // were.
  set_record(kPrepared);
  auto refused = coordinate(new_dir().native());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, Kind::ExplicitLegacyRefused);
  EXPECT_EQ(refused.error().stage, Stage::S3);
  EXPECT_TRUE(fs::exists(legacy())) << "never moved on this path";
  EXPECT_EQ(record(), kPrepared);
}

}  // namespace
}  // namespace datadir
