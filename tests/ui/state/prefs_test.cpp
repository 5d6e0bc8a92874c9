/*
 * Checks that the window's preferences survive the way through their JSON text and through the
 * disk. The Prefs tests cover the text: the layout is fixed to the byte, unknown keys and absent
 * values are tolerated, but one wrong value rejects the whole text. The PrefsFile tests each work
 * in a home directory of their own, where load() answers unusable content with defaults and save()
 * must replace the file completely or leave it as it was. The write call can be handed to the
 * constructor, which is how short and failing writes are staged.
 */
#include "ui/state/prefs.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <sstream>

#include "support/data_home.hpp"
#include "support/fixture_home.hpp"
#include "ui/state/prefs_file.hpp"

namespace {

using halvane::ui::state::Prefs;
using halvane::ui::state::PrefsFile;

// Binary mode keeps the bytes as they are on disk; a file that cannot be opened reads as an empty
// string.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The sample covers what a writer could change unnoticed: a negative number, escaped quotes, a
// control character, Chinese text left unescaped, and no line break at the end.
TEST(Prefs, WrittenLayoutRoundTripsByteForByte) {
  const std::string golden =
      "{\n"
      "  \"theme\": \"dark\",\n"
      "  \"sidebar_collapsed\": true,\n"
      "  \"update_later\": [\n"
      "    \"0.0.56\",\n"
      "    -1700000000\n"
      "  ],\n"
      "  \"announcement_dismissed\": \"维护通知 \\\"周六\\\"\\n\\u0001\",\n"
      "  \"last_version\": \"0.0.55\",\n"
      "  \"pending_notes\": [\n"
      "    \"0.0.56\",\n"
      "    \"\"\n"
      "  ]\n"
      "}";
  const auto prefs = Prefs::deserialize(golden);
  ASSERT_TRUE(prefs);
  EXPECT_EQ(prefs->announcement_dismissed, "维护通知 \"周六\"\n\x01");
  EXPECT_EQ(prefs->update_later, std::pair(std::string("0.0.56"), std::int64_t{-1700000000}));
  EXPECT_EQ(prefs->serialize(), golden);
}

TEST(Prefs, DefaultsAreWrittenWithNulls) {
  EXPECT_EQ(Prefs{}.serialize(),
            "{\n"
            "  \"theme\": \"\",\n"
            "  \"sidebar_collapsed\": false,\n"
            "  \"update_later\": null,\n"
            "  \"announcement_dismissed\": \"\",\n"
            "  \"last_version\": \"\",\n"
            "  \"pending_notes\": null\n"
            "}");
}

// The initialisers of expected follow the order of the keys in the written layout, which is also
// the order of the array form.
struct Accepted {
  const char* text;
  Prefs expected;
};

void PrintTo(const Accepted& c, std::ostream* os) { *os << c.text; }

class PrefsAccepted : public ::testing::TestWithParam<Accepted> {};

TEST_P(PrefsAccepted, Reads) {
  const auto prefs = Prefs::deserialize(GetParam().text);
  ASSERT_TRUE(prefs) << GetParam().text;
  EXPECT_EQ(*prefs, GetParam().expected);
}

Prefs with_theme(std::string theme) {
  Prefs p;
  p.theme = std::move(theme);
  return p;
}

// "Dark" stays as written: the reader neither checks nor normalises theme names. Both ends of the
// 64-bit range are accepted; one past the upper end is among the rejected texts.
INSTANTIATE_TEST_SUITE_P(
    Texts, PrefsAccepted,
    ::testing::Values(
        Accepted{"{}", {}}, Accepted{"[]", {}},
        Accepted{" \t\r\n{\"theme\":\"Dark\"} \t\r\n", with_theme("Dark")},
        // Keys of other versions are skipped whatever they hold, even repeated.
        Accepted{R"({"x":1,"x":[{}],"theme":"light"})", with_theme("light")},
        // By position; missing trailing values keep their defaults.
        Accepted{R"(["dark",true,null,"a","0.0.1"])",
                 {"dark", true, std::nullopt, "a", "0.0.1", std::nullopt}},
        Accepted{R"({"update_later":["v",9223372036854775807]})",
                 {"", false, std::pair(std::string("v"), INT64_MAX), "", "", std::nullopt}},
        Accepted{R"({"update_later":["v",-9223372036854775808]})",
                 {"", false, std::pair(std::string("v"), INT64_MIN), "", "", std::nullopt}}));

class PrefsRejected : public ::testing::TestWithParam<const char*> {};

// Each text also carries a valid theme, so a partial read would show.
TEST_P(PrefsRejected, FileFallsBackToDefaultsAsAWhole) {
  test_support::FixtureHome home;
  const auto path = home.path() / "desktop-ui.json";
  write_file(path, GetParam());
  EXPECT_FALSE(Prefs::deserialize(GetParam()));
  EXPECT_EQ(PrefsFile(path).load(), Prefs{});
}

// A known key given twice is refused even with equal values, unlike an unknown one. 1e3 is refused
// although it is a whole number, and 9223372036854775808 is INT64_MAX + 1. The others break the
// JSON itself, have the wrong type or the wrong number of elements, start with a byte order mark
// or hold a byte that is not UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Texts, PrefsRejected,
    ::testing::Values(
        R"({"theme":"dark","theme":"light"})",
        R"({"theme":"dark","sidebar_collapsed":true,"sidebar_collapsed":true})",
        "{\"theme\":\"dark\"} // later", "{\"theme\":\"dark\"} /* c */", R"({"theme":"dark"} {})",
        R"({"theme":"dark","update_later":["v",1.5]})",
        R"({"theme":"dark","update_later":["v",1e3]})",
        R"({"theme":"dark","update_later":["v",9223372036854775808]})",
        R"({"theme":"dark","update_later":"v"})", R"({"theme":"dark","update_later":["v",1,2]})",
        R"({"theme":"dark","pending_notes":["v"]})", R"({"theme":"dark","last_version":null})",
        R"({"theme":"dark","sidebar_collapsed":0})", R"(["dark",false,null,"","","",null])",
        R"("dark")", "", "\xEF\xBB\xBF{\"theme\":\"dark\"}",
        "{\"theme\":\"dark\",\"last_version\":\"\xff\"}"));

// The nesting sits under an unknown key, whose value is otherwise skipped whatever it holds. The
// depth limit has to apply there too, or a recursive reader could run out of stack.
TEST(Prefs, ATextNestedPastTheDepthLimitIsRejected) {
  const std::string deep =
      R"({"theme":"dark","x":)" + std::string(100'000, '[') + std::string(100'000, ']') + "}";
  EXPECT_FALSE(Prefs::deserialize(deep));
}

TEST(PrefsFile, MissingFileGivesDefaults) {
  test_support::FixtureHome home;
  EXPECT_EQ(PrefsFile(home.path() / "desktop-ui.json").load(), Prefs{});
}

// Keys that Prefs does not know are not carried over: the file afterwards is exactly the
// serialized text.
TEST(PrefsFile, SaveReplacesTheWholeFile) {
  test_support::FixtureHome home;
  const auto path = home.path() / "desktop-ui.json";
  write_file(path, R"({"theme":"light","kept_by_another_version":1})");
  const Prefs prefs = with_theme("dark");
  PrefsFile(path).save(prefs);
  EXPECT_EQ(read_file(path), prefs.serialize());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.path()), {}), 1)
      << "no temporary file is left behind";
}

// write() may take fewer bytes than asked. Without a loop that goes on from where it stopped, only
// three bytes would be stored and load() would give defaults.
TEST(PrefsFile, ShortWritesAreContinued) {
  test_support::FixtureHome home;
  const auto path = home.path() / "desktop-ui.json";
  const auto three_bytes_at_a_time = [](int fd, const void* data, std::size_t size) {
    return ::write(fd, data, std::min<std::size_t>(size, 3));
  };
  PrefsFile(path, three_bytes_at_a_time).save(with_theme("dark"));
  EXPECT_EQ(PrefsFile(path).load(), with_theme("dark"));
}

// The first call takes half of the text and the second reports a full disk. Two calls show that
// save() gives up at the first error; one directory entry shows that the partial temporary file
// was removed.
TEST(PrefsFile, WriteFailingMidwayLeavesThePreviousFileIntact) {
  test_support::FixtureHome home;
  const auto path = home.path() / "desktop-ui.json";
  const std::string previous = with_theme("light").serialize();
  write_file(path, previous);
  int calls = 0;
  const auto fails_after_some_bytes = [&calls](int fd, const void* data, std::size_t size) {
    if (calls++ == 0) return ::write(fd, data, size / 2);
    errno = ENOSPC;
    return ssize_t{-1};
  };

  PrefsFile(path, fails_after_some_bytes).save(with_theme("dark"));

  EXPECT_EQ(calls, 2);
  EXPECT_EQ(read_file(path), previous);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.path()), {}), 1);
}

// Something other than a regular file at the preferences file or its temporary name neither
// blocks the window nor redirects a write; a file larger than a real one is not read.
TEST(PrefsFile, PlantedFilesAreNeitherWaitedForNorFollowed) {
  test_support::FixtureHome home;
  test_support::ScopedDataHome data_home(home.path());
  const auto data_dir = data_home.data_dir();
  const auto path = data_dir / "desktop-ui.json";
  const auto temp = data_dir / "desktop-ui.json.tmp";
  const auto outside = home.path() / "outside.json";
  const std::string outside_text = with_theme("light").serialize();
  struct Case {
    const char* name;
    std::function<void()> plant;
  };
  // The outside file says "light", so following a link would show up as a theme other than the
  // default. The oversized text is valid JSON with trailing spaces, which the parser accepts, so
  // only a size limit can turn it down. The lambdas return void because ASSERT_EQ needs that.
  const Case cases[] = {
      {"fifo", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"link outside", [&] { std::filesystem::create_symlink(outside, path); }},
      {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", path); }},
      {"oversized", [&] { write_file(path, R"({"theme":"light"})" + std::string(70000, ' ')); }},
      {"fifo as temporary", [&] { ASSERT_EQ(::mkfifo(temp.c_str(), 0600), 0); }},
      {"temporary linked outside", [&] { std::filesystem::create_symlink(outside, temp); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // remove() deletes a link and not its target, and a path that does not exist is no error, so
    // each case starts clean.
    std::filesystem::remove(path);
    std::filesystem::remove(temp);
    write_file(outside, outside_text);
    c.plant();
    const PrefsFile file(path);
    EXPECT_EQ(file.load(), Prefs{});
    file.save(with_theme("dark"));
    EXPECT_EQ(file.load(), with_theme("dark"));
    EXPECT_EQ(read_file(outside), outside_text);
    // symlink_status() does not follow links, so a link left in place would fail here even if its
    // target were a regular file.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
  }
}

}  // namespace
