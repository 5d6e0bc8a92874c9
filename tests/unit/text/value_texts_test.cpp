/*
 * Checks how JSON values, web addresses and file paths are turned into text for display. A JSON
 * document becomes a list of rows, each labelled with the path to its value, and nesting past a
 * depth limit is cut with an ellipsis so that deep documents cannot exhaust the stack.
 */
#include "text/value_texts.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "text/display_forms.hpp"

namespace {
using ::testing::ElementsAre;
using text::JsonRow;

TEST(JsonValueText, ShowsScalarsAndNestedValues) {
  struct Case {
    const char* json;
    std::string_view shown;
  } cases[] = {
      {"null", "—"},
      {"true", "是"},
      {"false", "否"},
      {"\"\"", "—"},
      {"\"文字\"", "文字"},
      {"42", "42"},
      {"-1.5", "-1.5"},
      {"[1,\"a\",null]", "[1,\"a\",null]"},
      {"{\"b\":1,\"a\":[]}", "{\"b\":1,\"a\":[]}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::json_value_text(api::Json::parse(c.json)), c.shown) << c.json;
  }
}

TEST(FlattenJsonRows, LabelsEveryScalarByItsPath) {
  // An array of plain values is joined into one row; an array that holds an array or object gets a
  // row per element, labelled by index.
  EXPECT_THAT(text::flatten_json_rows(api::Json::parse(R"({"a":{"b":1},"c":[1,2]})")),
              ElementsAre(JsonRow{"a.b", "1"}, JsonRow{"c", "1, 2"}));
  EXPECT_THAT(text::flatten_json_rows(api::Json::parse(R"({"c":[{"d":true}],"e":[],"f":""})")),
              ElementsAre(JsonRow{"c[0].d", "是"}, JsonRow{"e", "—"}, JsonRow{"f", "—"}));
  // The text "Bearer x" is replaced by a placeholder, though its key "k" says nothing about the
  // content.
  EXPECT_THAT(text::flatten_json_rows(api::Json::parse(R"({"z":[[1],"t"],"k":"Bearer x"})")),
              ElementsAre(JsonRow{"z[0]", "1"}, JsonRow{"z[1]", "t"}, JsonRow{"k", "(已隐藏)"}));
  // A document whose top level is no object gives no rows here, as its values have no key to be
  // labelled with.
  EXPECT_THAT(text::flatten_json_rows(api::Json::parse("7")), ElementsAre());
  EXPECT_THAT(text::flatten_json_rows(api::Json::parse("[1,2]")), ElementsAre());
}

// Built in the process, so past the depth any JSON from outside may reach.
api::Json nested_arrays(std::size_t levels) {
  api::Json value = 1;
  for (std::size_t i = 0; i < levels; ++i) value = api::Json::array({std::move(value)});
  return value;
}

TEST(FlattenJsonRows, StopsAtTheDepthLimit) {
  api::Json document = api::Json::object();
  document["deep"] = nested_arrays(1000);
  document["after"] = 2;
  std::string path = "deep";
  // The key and 255 indexes make 256 steps. What lies below becomes an ellipsis, and the walk goes
  // on with the next key.
  for (int i = 0; i < 255; ++i) path += "[0]";
  EXPECT_THAT(text::flatten_json_rows(document),
              ElementsAre(JsonRow{path, "…"}, JsonRow{"after", "2"}));
}

TEST(JsonValueText, StopsAtTheDepthLimit) {
  // Each of the 256 levels adds two brackets around the single digit, 513 characters in all.
  EXPECT_EQ(text::json_value_text(nested_arrays(256)).size(), 256 * 2 + 1);
  EXPECT_EQ(text::json_value_text(nested_arrays(1000)), "…");
}

TEST(StripHttps, ShowsAnAddressWithoutSchemeAndTrailingSlashes) {
  // Outer blanks have to go first, or the slashes would not be at the end.
  EXPECT_EQ(text::strip_https(" https://r.halvane.app/// "), "r.halvane.app");
  EXPECT_EQ(text::strip_https("https://r.halvane.app/x/"), "r.halvane.app/x");
  // Other schemes stay, but their trailing slashes still go. The next case shows that the scheme
  // is removed once, not repeatedly.
  EXPECT_EQ(text::strip_https("http://r.halvane.app/"), "http://r.halvane.app");
  EXPECT_EQ(text::strip_https("https://https://a/"), "https://a");
}

TEST(DisplayPath, DropsTheVerbatimPrefix) {
  // For a network share the prefix shrinks to the two leading backslashes; for a drive it goes
  // completely.
  EXPECT_EQ(text::display_path(R"(\\?\UNC\server\share\x)"), R"(\\server\share\x)");
  EXPECT_EQ(text::display_path(R"(\\?\C:\Users\me)"), R"(C:\Users\me)");
  EXPECT_EQ(text::display_path("/Users/me/项目"), "/Users/me/项目");
}

}  // namespace
