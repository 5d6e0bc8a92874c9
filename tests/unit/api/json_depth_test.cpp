/*
 * Fixes the nesting limit of JSON text at 256 levels, with lists and objects counted alike, and
 * checks that both readers agree on it. For refused text parse_json() gives a discarded value,
 * while read_json() gives the reason.
 */
#include <gtest/gtest.h>

#include <string>

#include "api/json.hpp"
#include "api/json_read.hpp"

namespace api {
namespace {

// A single step may open more than one level: 128 steps of "{\"k\":[" nest 256 deep.
std::string nested(std::size_t levels, std::string_view open = "[", std::string_view close = "]") {
  std::string text;
  for (std::size_t i = 0; i < levels; ++i) text += open;
  for (std::size_t i = 0; i < levels; ++i) text += close;
  return text;
}

TEST(ParseJson, RefusesTextNestedPastTheLimit) {
  struct Case {
    std::string text;
    bool parsed;
  };
  // An outer object or list uses up one level, so 255 lists inside it reach the limit and 256
  // exceed it. In the last case the string ends after an escaped backslash, so the lists behind it
  // are real nesting, 257 levels in all.
  const Case cases[] = {
      {nested(256), true},
      {nested(257), false},
      {"{\"a\":" + nested(255) + "}", true},
      {"{\"a\":" + nested(256) + "}", false},
      {nested(100'000), false},
      {nested(128, "{\"k\":[", "]}"), true},
      {nested(129, "{\"k\":[", "]}"), false},
      // Brackets inside strings, escaped quotes included, are text, not nesting.
      {"[\"" + std::string(1000, '[') + "\"]", true},
      {"[\"\\\"" + std::string(1000, '{') + "\"]", true},
      {"[\"\\\\\"," + nested(256) + "]", false},
  };
  for (const auto& c : cases) {
    const auto value = parse_json(c.text);
    EXPECT_EQ(!value.is_discarded(), c.parsed)
        << c.text.substr(0, 60) << " (" << c.text.size() << " bytes)";
    EXPECT_EQ(read_json(c.text).has_value(), c.parsed) << c.text.substr(0, 60);
  }
}

TEST(ReadJson, SaysWhyTextIsRefused) {
  EXPECT_EQ(read_json(nested(257)).error(), "嵌套超过 256 层");
  const std::string broken = read_json("{\"a\": }").error();
  // The closing brace, found where a value should be, is the seventh character.
  EXPECT_NE(broken.find("line 1, column 7"), std::string::npos) << broken;
  // A repeated key keeps its first place but takes the later value.
  EXPECT_EQ(read_json(R"({"b":1,"a":2,"b":3})")->dump(), R"({"b":3,"a":2})");
}

TEST(ParseJson, RefusesWhatIsNotOneJsonValue) {
  EXPECT_TRUE(parse_json("").is_discarded());
  EXPECT_TRUE(parse_json("{} {}").is_discarded());
  EXPECT_TRUE(parse_json("]]]]").is_discarded());
  EXPECT_EQ(parse_json(R"({"a":[1,"]"]})").dump(), R"({"a":[1,"]"]})");
}

}  // namespace
}  // namespace api
