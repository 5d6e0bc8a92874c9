/*
 * Checks where the data folder ends up for a given HOME, OSTREL_HOME and working directory, which
 * failure text comes back when a place is refused, and how the process-wide result behaves. The
 * resolution tests build a temporary home, set the environment through scoped objects and compare
 * the answer with paths derived from that home. Folders and environment have to be in place before
 * the call under test, since it depends on both. The slot tests run their bodies in child
 * processes and pass the verdict back as an exit status, so a stored result cannot leak into the
 * next test.
 */
#include "datadir/resolve.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <variant>

#include "datadir/guard.hpp"
#include "datadir/legacy_migration.hpp"
#include "fs_fixture.hpp"
#include "product.hpp"
#include "support/fixture_home.hpp"

namespace datadir {
namespace {

using testing::make_folder;
using testing::ScopedCwd;
using testing::ScopedEnv;
using testing::write_file;
namespace fs = std::filesystem;

// Holds only while XDG_DATA_HOME is unset, so the tests here pass nullptr for that variable before
// resolving; a value from the developer's session could otherwise move the default.
fs::path share(const fs::path& home) { return home / ".local" / "share"; }
fs::path new_dir(const fs::path& home) { return share(home) / product::kDataIdentifier; }
fs::path legacy(const fs::path& home) { return share(home) / product::kLegacyIdentifier; }

// The callables take the home as an argument because the rows are built before their homes exist.
struct ResolutionCase {
  const char* label;
  std::function<void(const fs::path& home)> prepare;
  std::function<std::optional<std::string>(const fs::path& home)> ostrel_home;
  const char* cwd;  // under the home; nullptr: the home itself
  // The data folder under the home, or the whole failure text.
  std::variant<std::function<fs::path(const fs::path&)>, std::string> outcome;
};

// Ends up as a null pointer for ScopedEnv, while literally("") sets an empty value; the table
// expects both to lead to the default folder.
std::optional<std::string> unset(const fs::path&) { return std::nullopt; }
// The lambda keeps the pointer, not the characters, so rest has to outlive the table; the string
// literals passed here do.
std::function<std::optional<std::string>(const fs::path&)> under_home(const char* rest) {
  return [rest](const fs::path& home) { return (home / rest).native(); };
}
// Leaves the home out, so a value such as data stays relative and is resolved against the row's
// cwd.
std::function<std::optional<std::string>(const fs::path&)> literally(const char* value) {
  return [value](const fs::path&) { return std::string(value); };
}

TEST(ResolveDataHome, TableOfCasesEachInItsOwnHome) {
  // Declared ahead of the table because the last row's lambdas capture it by reference and run in
  // the loop below.
  const std::string identifier(product::kDataIdentifier);
  // Rows with a writable parent make the private child first and then set the wide mode on the
  // parent: home/open gets 0777 and the expected text reports mode=777. A relative value starts
  // from cwd, so data with cwd work gives home/work/data.
  const ResolutionCase cases[] = {
      {"default", [](auto&) {}, unset, nullptr, new_dir},
      {"empty OSTREL_HOME is unset", [](auto&) {}, literally(""), nullptr, new_dir},
      {"legacy folder migrated",
       [](auto& home) {
         make_folder(legacy(home), 0700);
         write_file(legacy(home) / "a.txt", "kept");
       },
       unset, nullptr, new_dir},
      {"legacy core.lock is a FIFO",
       [](auto& home) {
         make_folder(legacy(home), 0700);
         // A blocking open of a FIFO for reading waits for a writer, so a hang in this row points
         // at how core.lock is opened. A failed ASSERT_EQ leaves just this lambda: the test is
         // marked failed, but the row still runs on.
         ASSERT_EQ(::mkfifo((legacy(home) / "core.lock").c_str(), 0600), 0);
       },
       unset, nullptr, new_dir},
      {"legacy engine records remain",
       [](auto& home) {
         make_folder(legacy(home) / "run", 0700);
         // An empty list is enough for the refusal this row expects.
         write_file(legacy(home) / "run/engine-pids.json", "[]");
       },
       unset, nullptr, std::string("数据目录启动协调失败(LegacyRecoveryRequired S3,退出码 78)")},
      {"explicit absolute folder", [](auto& home) { make_folder(home / "data", 0700); },
       under_home("data"), nullptr, [](const fs::path& home) { return home / "data"; }},
      {"explicit relative folder", [](auto& home) { make_folder(home / "work/data", 0700); },
       literally("data"), "work", [](const fs::path& home) { return home / "work/data"; }},
      {"relative from a folder others may write",
       [](auto& home) { make_folder(home / "open/data", 0700), make_folder(home / "open", 0777); },
       literally("data"), "open",
       std::string("数据目录启动协调失败(UntrustedPath S3,退出码 78):group/other 可写 mode=777")},
      {"through a group-writable folder",
       [](auto& home) { make_folder(home / "g/data", 0700), make_folder(home / "g", 0775); },
       under_home("g/data"), nullptr,
       std::string("数据目录启动协调失败(UntrustedPath S3,退出码 78):group/other 可写 mode=775")},
      {"missing explicit folder is not created", [](auto&) {}, under_home("absent"), nullptr,
       std::string("数据目录启动协调失败(UntrustedPath S3,退出码 78):No such file or directory")},
      {"named like the product elsewhere",
       [&](auto& home) { make_folder(home / "x" / identifier, 0700); },
       [&](const fs::path& home) { return (home / "x" / identifier).native(); }, nullptr,
       std::string(
           "数据目录启动协调失败(UnclassifiedProductPath S3,退出码 78);已发生:已创建协调对象")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Declared first and so destroyed last: the working directory and the variables are restored
    // before the fixture they refer to ends.
    test_support::FixtureHome fixture;
    const fs::path& home = fixture.path();
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    c.prepare(home);
    // Kept in a variable because ScopedEnv gets a pointer into it and the last check compares
    // against it.
    const auto value = c.ostrel_home(home);
    ScopedEnv ostrel("OSTREL_HOME", value ? value->c_str() : nullptr);
    // Has to follow prepare, which creates the folder: work exists only as the parent of
    // work/data.
    ScopedCwd cwd(c.cwd ? home / c.cwd : home);

    const auto resolved = resolve_data_home();
    if (const auto* text = std::get_if<std::string>(&c.outcome)) {
      ASSERT_FALSE(resolved.has_value()) << resolved->data_dir;
      EXPECT_EQ(resolved.error(), *text);
      continue;
    }
    ASSERT_TRUE(resolved.has_value()) << resolved.error();
    const auto& expected = std::get<0>(c.outcome);
    EXPECT_EQ(resolved->data_dir, expected(home));
    EXPECT_TRUE(fs::is_directory(resolved->data_dir));
    EXPECT_EQ(resolved->home, home.native());
    // An empty value is reported back as an empty string, not as nullopt, even though it selects
    // the default folder.
    EXPECT_EQ(resolved->ostrel_home, value);
  }
}

TEST(ResolveDataHome, DefaultFolderIsCreatedPrivateAndMigrationKeepsContent) {
  test_support::FixtureHome fixture;
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  ScopedEnv ostrel("OSTREL_HOME", nullptr);
  make_folder(legacy(fixture.path()), 0700);
  write_file(legacy(fixture.path()) / "a.txt", "kept");
  ASSERT_TRUE(resolve_data_home().has_value());
  EXPECT_EQ(testing::read_file(new_dir(fixture.path()) / "a.txt"), "kept");
  EXPECT_TRUE(fs::exists(new_dir(fixture.path()) / kMigrationMarkerName));
  EXPECT_FALSE(fs::exists(legacy(fixture.path())));

  // Takes over as the home while the first fixture is still alive. It holds no legacy folder, so
  // the call has to create the data folder itself, with mode 0700.
  test_support::FixtureHome fresh;
  ASSERT_TRUE(resolve_data_home().has_value());
  EXPECT_EQ(testing::mode_of(new_dir(fresh.path())), 0700u);
}

TEST(ResolveDataHome, ARelativeHomeCannotBeClassified) {
  test_support::FixtureHome fixture;
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  // Comes after the fixture so that it replaces the home the fixture provides.
  ScopedEnv home("HOME", "relative/dir");
  const auto resolved = resolve_data_home();
  ASSERT_FALSE(resolved.has_value());
  EXPECT_EQ(resolved.error(), "数据目录启动协调失败(InvalidLayout S0,退出码 78)");
}

TEST(ResolveDataHome, HomeAndOstrelHomeAreReadAfterCoordination) {
  // The deadline is taken before coordination, the environment values after it.
  test_support::FixtureHome fixture;
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  ScopedEnv ostrel("OSTREL_HOME", nullptr);
  const auto before = std::chrono::steady_clock::now();
  const auto resolved = resolve_data_home();
  ASSERT_TRUE(resolved.has_value()) << resolved.error();
  // The deadline is three seconds after some instant inside the call: if the call ran from 10.0 to
  // 10.2 s, it must lie between 13.0 and 13.2 s.
  EXPECT_GE(resolved->deadline, before + std::chrono::seconds(3));
  EXPECT_LE(resolved->deadline, std::chrono::steady_clock::now() + std::chrono::seconds(3));
  EXPECT_EQ(resolved->ostrel_home, std::nullopt);
}

// The slot is process-wide, so each of these runs in a child of its own.
TEST(DataHomeSlot, ResolvesOnceAndEveryReaderSeesTheSameHome) {
  test_support::FixtureHome fixture;
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  ScopedEnv ostrel("OSTREL_HOME", nullptr);
  // The child's exit status names the failed step: 1 for no data home, 2 for different objects, 3
  // for a changed deadline.
  const auto outcome = testing::run_in_child([] {
    const auto& first = force_data_home();
    if (!first) return 1;
    fs::remove_all(first->data_dir);  // a second resolution would fail now
    const auto& second = force_data_home();
    const DataHome& guarded = require_data_home();
    // Addresses are compared, not contents, so an equal copy would fail too.
    if (&first != &second || &guarded != &*first) return 2;
    return guarded.deadline == first->deadline ? 0 : 3;
  });
  EXPECT_EQ(outcome.status, 0) << outcome.stderr_text;
}

// Tests play many processes in one: resolving again follows the environment of that moment, and
// what an earlier reader was handed stays readable.
TEST(DataHomeSlot, ResolvingAgainFollowsTheEnvironmentAndKeepsEarlierResults) {
  test_support::FixtureHome fixture;
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  const fs::path first_dir = fixture.path() / "first";
  const fs::path second_dir = fixture.path() / "second";
  make_folder(first_dir, 0700);
  make_folder(second_dir, 0700);
  const auto outcome = testing::run_in_child([&] {
    ::setenv("OSTREL_HOME", first_dir.c_str(), 1);
    // This reference is read again after the second resolution, so the earlier result must stay
    // intact at its address.
    const auto& first = force_data_home();
    ::setenv("OSTREL_HOME", second_dir.c_str(), 1);
    // Changing the variable alone must not replace the stored result; that takes
    // resolve_data_home_again.
    if (&force_data_home() != &first) return 1;
    const auto& again = resolve_data_home_again();
    if (!first || !again) return 2;
    if (first->data_dir != first_dir || again->data_dir != second_dir) return 3;
    if (&require_data_home() != &*again || &force_data_home() != &again) return 4;
    return 0;
  });
  EXPECT_EQ(outcome.status, 0) << outcome.stderr_text;
}

TEST(DataHomeSlot, GuardStopsAProcessWithoutADataHome) {
  test_support::FixtureHome fixture;
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  ScopedEnv ostrel("OSTREL_HOME", nullptr);
  // Two ways to lack a data home: nothing was resolved yet, or resolving failed because HOME is
  // relative. Status 0 would mean that the guard let the process go on.
  const std::function<int()> bodies[] = {
      [] {
        require_data_home();
        return 0;
      },
      [] {
        ::setenv("HOME", "relative/dir", 1);
        if (force_data_home()) return 1;
        require_data_home();
        return 0;
      },
  };
  for (const auto& body : bodies) {
    const auto outcome = testing::run_in_child(body);
    EXPECT_EQ(outcome.status, 78);
    // Compares the whole of stderr, so the failed resolution in the second body must not print
    // anything of its own.
    EXPECT_EQ(outcome.stderr_text, "数据位置尚未准备,启动已停止\n");
  }
}

}  // namespace
}  // namespace datadir
