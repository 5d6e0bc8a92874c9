/*
 * Feeds the call formatters input at the edge of what JSON allows: extreme nesting, numbers far
 * outside the 64-bit range and bytes that are not UTF-8. They must answer with a text or with
 * nothing, and never crash or hang. Unreadable arguments give no value, unreadable results give
 * empty rows, and pretty_json_text returns its input unchanged.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fmt/call_args.hpp"
#include "fmt/call_result.hpp"
#include "fmt/json_texts.hpp"
#include "fmt/result_lists.hpp"
#include "print_parts.hpp"

namespace {

using fmt::FieldRow;

// nested(2) gives "[[1]]": depth counts the arrays around the inner value.
std::string nested(int depth, std::string_view inside = "1") {
  return std::string(depth, '[') + std::string(inside) + std::string(depth, ']');
}

api::CallEvent call_with(std::string args, std::optional<std::string> result) {
  api::CallEvent call;
  // A tool without a layout of its own, so the arguments become plain rows; tests that need a
  // particular layout replace the name afterwards.
  call.tool = "x";
  call.state = "error";
  call.args = std::move(args);
  call.result = std::move(result);
  return call;
}

// Deep nesting would exhaust the stack while a document is built or printed: past 256 levels
// the text counts as not JSON.
TEST(HostileInput, JsonNestedTooDeeplyCountsAsNotJson) {
  const std::string bomb(100'000, '[');
  const auto bombed = call_with("{\"a\":" + bomb, "{\"output\":" + bomb + "}");
  EXPECT_FALSE(fmt::format_call_args(bombed));
  EXPECT_THAT(fmt::format_call_result(bombed), ::testing::IsEmpty());
  EXPECT_FALSE(fmt::format_result_lists(bombed));
  EXPECT_EQ(fmt::pretty_json_text(bomb), bomb);

  // Unlike bomb, this text closes its brackets and is valid JSON, so depth is the only ground for
  // refusing it.
  const std::string closed = nested(100'000);
  EXPECT_FALSE(fmt::format_call_args(call_with("{\"a\":" + closed + "}", std::nullopt)));
  EXPECT_EQ(fmt::pretty_json_text(closed), closed);

  // Being changed shows that the text was parsed and indented; one level more and it comes back as
  // it was.
  EXPECT_NE(fmt::pretty_json_text(nested(256)), nested(256));
  EXPECT_EQ(fmt::pretty_json_text(nested(257)), nested(257));
  // The surrounding object is a level too: 255 arrays make 256 and pass, 256 make 257 and do not.
  EXPECT_TRUE(fmt::format_call_args(call_with("{\"a\":" + nested(255) + "}", std::nullopt)));
  EXPECT_FALSE(fmt::format_call_args(call_with("{\"a\":" + nested(256) + "}", std::nullopt)));
}

TEST(HostileInput, ExtremeNumbersGiveTexts) {
  const auto call = call_with(
      R"({"timeout_secs":-9223372036854775808,"offset":18446744073709551615,"limit":1e308,
          "x":-0.0,"region":{"width":-0.0,"height":1}})",
      R"({"duration_ms":1e308,"exit_code":-9223372036854775808,"mime_type":"image/png",
          "width":1e308,"height":-0.0,"file_bytes":1e308})");
  EXPECT_EQ(
      fmt::format_call_args(call)->rows,
      (std::vector<FieldRow>{{"超时", "-9223372036854775808 秒"},
                             {"偏移", "18446744073709551615"},
                             {"数量上限", "1e+308"},
                             {"X", "-0.0"},
                             {"区域", "{\n  \"width\": -0.0,\n  \"height\": 1\n}", true, true}}));
  // The duration is first clamped to 9223372036854775807 ms. That is 153722867280912 minutes and
  // 55.8 seconds, rounded to 56.
  EXPECT_EQ(fmt::format_call_result(call),
            (std::vector<FieldRow>{{"耗时", "153722867280912 分 56 秒"},
                                   {"退出码", "-9223372036854775808"}}));
  EXPECT_FALSE(fmt::format_result_lists(call));  // a height of -0 is zero

  const auto shot = call_with("{}", R"({"mime_type":"image/png","width":1,"height":1,
                                        "file_bytes":-1e308})");
  // Dividing by 1024 leaves the size far below the 64-bit range, so the clamped minimum is shown.
  EXPECT_EQ(fmt::format_result_lists(shot)->items.at(0).text, "1×1 · -9223372036854775808 KB");

  const auto lines = call_with(
      R"({"items":[{"path":"p","start_line":-9223372036854775808,"limit":-9223372036854775808}]})",
      std::nullopt);
  auto read = lines;
  // The items key gets its file list layout from this tool name.
  read.tool = "read_files";
  // The end, start + limit - 1, would overflow in 64-bit integers; both ends must stop at the
  // minimum instead.
  EXPECT_EQ(fmt::format_call_args(read)->list->items.at(0).detail,
            "第 -9223372036854775808–-9223372036854775808 行");
}

TEST(HostileInput, InvalidUtf8InsideStringsIsNotJson) {
  // The bytes ff and fe cannot occur in UTF-8, while the JSON around them is well formed.
  const std::string bad = "{\"command\":\"ls \xff\xfe\"}";
  auto call = call_with(bad, bad);
  call.tool = "run_shell";
  EXPECT_FALSE(fmt::format_call_args(call));
  EXPECT_THAT(fmt::format_call_result(call), ::testing::IsEmpty());
  EXPECT_EQ(fmt::pretty_json_text(bad), bad);
}

}  // namespace
