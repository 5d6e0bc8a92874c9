/*
 * Checks how the JSON result of a finished call is split into labelled rows and a list of items
 * such as commits, windows or a screenshot. Both formatters get the same call, because what one
 * shows affects the other: a truncated flag reads differently once there is a list beside it. The
 * call's state matters too, since failure reasons appear on an error and not on ok. Smaller tests
 * cover indenting JSON and the ordering that puts large windows first.
 */
#include "fmt/call_result.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fmt/json_texts.hpp"
#include "fmt/large_first.hpp"
#include "fmt/result_lists.hpp"
#include "print_parts.hpp"

namespace {

using fmt::FieldRow;
using fmt::ItemList;

// The defaults describe a successful call without a list, so most rows give just a name, the
// result and the expected rows.
struct ResultCase {
  std::string name;
  std::string result;
  std::vector<FieldRow> rows;
  std::optional<ItemList> list = std::nullopt;
  std::string state = "ok";
  // Gives the event an exit code of its own, which makes the one inside the result a duplicate
  // that must not be shown.
  bool event_exit_code = false;
  // The same for the job; the id matches the j1 in the result that uses this flag.
  bool event_job = false;
};

// Optional fields stay unset unless a flag asks for them, so the formatter can tell a missing exit
// code from an exit code of 0.
api::CallEvent call_of(const ResultCase& c) {
  api::CallEvent call;
  call.result = c.result;
  call.state = c.state;
  if (c.event_exit_code) call.exit_code = 0;
  if (c.event_job) call.job_id = "j1";
  return call;
}

TEST(FormatCallResult, ShowsRowsAndTheListOfAResult) {
  // Some expected texts are computed: 1500.9 ms becomes 1.5 s, 204800 bytes are 200 × 1024 and so
  // 200 KB, and a full commit hash is cut to 7 characters. In the window row, Code comes first as
  // the one large window. Dock gives its width as the string "900", so it neither counts as large
  // nor shows a size, and Menu's title is left out because it equals the application name. The
  // number 3 among the elements is not an object and is not counted.
  const ResultCase cases[] = {
      {"not JSON", "done", {}},
      {"success beside an output object",
       R"({"success":true,"elapsed":3,"output":{"exit_code":0,"stdout":"x","items":[1]}})",
       {{"成功", "是"}, {"退出码", "0"}}},
      {"success false on ok", R"({"success":false})", {}},
      {"success false on error", R"({"success":false})", {{"成功", "否"}}, {}, "error"},
      {"exit code beside the event's", R"({"exit_code":0})", {}, {}, "ok", true},
      {"exit code alone", R"({"exit_code":0})", {{"退出码", "0"}}},
      {"job beside the event's",
       R"({"job_id":"j1","status":"running"})",
       {{"状态", "运行中"}},
       {},
       "background",
       false,
       true},
      {"truncated false", R"({"truncated":false,"stdout_truncated":false})", {}},
      {"truncated alone", R"({"truncated":true})", {{"已截断", "是"}}},
      {"truncated beside a list",
       R"({"truncated":true,"commits":[{"short_hash":"abc1234","subject":"Fix","author_name":"Li"}]})",
       {{"还有更多", "是"}},
       ItemList{"提交 1 条（还有更多）", {{"abc1234  Fix", "Li"}}}},
      {"truncated displays keep their title",
       R"({"truncated":true,"displays":[{"width":1920,"height":1080,"primary":true},{"width":800}]})",
       {{"还有更多", "是"}},
       ItemList{"显示器 2 个", {{"1920×1080", "主显示器"}, {"800×", {}}}}},
      {"count beside windows", R"({"count":3,"windows":[]})", {}},
      {"count alone", R"({"count":3})", {{"数量", "3"}}},
      {"failure words on error",
       R"({"failure_kind":"timed_out","error_kind":"command_exit_nonzero"})",
       {{"失败原因", "超时"}, {"错误类型", "命令非零退出"}},
       {},
       "error"},
      {"a non-zero exit is no failure reason",
       R"({"failure_kind":"command_exit_nonzero"})",
       {},
       {},
       "error"},
      {"no failure reason on ok", R"({"failure_kind":"timed_out"})", {}},
      {"execution words",
       R"({"execution_state":"not_started","code":"E1"})",
       {{"执行状态", "未执行"}, {"错误码", "E1"}},
       {},
       "error"},
      {"no execution state in the background",
       R"({"execution_state":"running"})",
       {},
       {},
       "background"},
      {"expectation missed",
       R"({"expectation_satisfied":false})",
       {{"符合预期", "否"}},
       {},
       "error"},
      {"expectation met", R"({"expectation_satisfied":true})", {}, {}, "error"},
      {"HEAD and cwd mono",
       R"({"head_commit":"abc","cwd":"/w","shell":"zsh"})",
       {{"HEAD", "abc", true, false}, {"工作目录", "/w", true, false}, {"Shell", "zsh"}}},
      {"durations and values",
       R"({"duration_ms":1500.9,"version":30.0,"platform":"hlv_ses_x"})",
       {{"耗时", "1.5 s"}, {"版本", "30.0"}, {"平台", "(已隐藏)"}}},
      {"empty values and unknown keys",
       R"({"status":"","node_count":null,"stdout":"x","nodes":[]})",
       {}},
      {"screenshot of 204800 bytes",
       R"({"mime_type":"image/png","width":1280,"height":800,"file_bytes":204800})",
       {},
       ItemList{"截图", {{"1280×800 · 200 KB", "图像已发给 AI 助手，这里不保存"}}}},
      {"screenshot without its size",
       R"({"mime_type":"image/png","width":1280,"height":800})",
       {},
       ItemList{"截图", {{"1280×800", "图像已发给 AI 助手，这里不保存"}}}},
      {"screenshot with height 0", R"({"mime_type":"image/png","width":1280,"height":0})", {}},
      {"commit with only a hash",
       R"({"commits":[{"hash":"0123456789abcdef0123456789abcdef01234567","author_date":"2024-05-01T12:34:56Z"}]})",
       {},
       ItemList{"提交 1 条", {{"0123456  ", "2024-05-01 12:34"}}}},
      {"three windows, the large one first",
       R"({"windows":[{"application":"Dock","width":"900","height":900},
                      {"application":"Menu","title":"Menu","width":40,"height":20},
                      {"application":"Code","title":"main.rs","width":1200,"height":800,"focused":true}]})",
       {},
       ItemList{"窗口 3 个",
                {{"Code 「main.rs」", "1200×800 · 当前窗口"}, {"Dock", {}}, {"Menu", "40×20"}}}},
      {"elements",
       R"({"elements":[{"title":"","label":"L","role":"AXButton"},{"description":5},3]})",
       {},
       ItemList{"界面元素 2 个", {{"", "AXButton"}, {"5", {}}}}},
      {"projects",
       R"({"projects":[{"name":"a","id":"a"},{"name":"b","id":"p2"},{"id":"p3"}]})",
       {},
       ItemList{"项目 3 个", {{"a", {}}, {"b", "p2"}, {"p3", "p3"}}}},
  };
  for (const auto& c : cases) {
    const auto call = call_of(c);
    // A result that is not a JSON object must give no rows and no list, so the same call goes
    // through both functions.
    EXPECT_EQ(fmt::format_call_result(call), c.rows) << c.name;
    EXPECT_EQ(fmt::format_result_lists(call), c.list) << c.name;
  }
}

TEST(FormatCallResult, ACallWithoutResultShowsNothing) {
  // Has no result at all, which must behave like an unreadable one: no object, no rows and no
  // list.
  const api::CallEvent call;
  EXPECT_FALSE(fmt::result_object(call));
  EXPECT_THAT(fmt::format_call_result(call), ::testing::IsEmpty());
  EXPECT_FALSE(fmt::format_result_lists(call));
}

TEST(PrettyJsonText, IndentsJsonAndLeavesOtherTextAlone) {
  // Keys keep their order from the text, b before a, so the parsed type must not sort them.
  EXPECT_EQ(fmt::pretty_json_text(R"([1,{"b":2,"a":"x"}])"),
            "[\n  1,\n  {\n    \"b\": 2,\n    \"a\": \"x\"\n  }\n]");
  // Text that cannot be parsed comes back unchanged, and so does empty text.
  EXPECT_EQ(fmt::pretty_json_text("not {json"), "not {json");
  EXPECT_EQ(fmt::pretty_json_text(""), "");
}

// B sits exactly on the limit of 64 by 64 and counts as large. C is 63 wide and does not, whatever
// its height. D shows that 1e3 is accepted as a number. A, B, C, D therefore become B, D, A, C,
// each group in its earlier order.
TEST(SortLargeFirst, MovesLargeObjectsFirstAndKeepsBothGroupsInOrder) {
  auto list = [](std::string_view json) {
    return api::Json::parse(json).get<std::vector<api::Json>>();
  };
  auto sorted = list(R"([{"n":"A"},{"n":"B","width":64,"height":64},
                         {"n":"C","width":63,"height":500},{"n":"D","width":1e3,"height":70}])");
  fmt::sort_large_first(sorted);
  std::vector<std::string> names;
  for (const auto& v : sorted) names.push_back(v["n"].get<std::string>());
  EXPECT_THAT(names, ::testing::ElementsAre("B", "D", "A", "C"));

  // A size given as a string does not count, even if its digits would be large enough.
  EXPECT_FALSE(fmt::is_large_object(api::Json::parse(R"({"width":"640","height":640})")));
  EXPECT_FALSE(fmt::is_large_object(api::Json::parse("[640,640]")));
}

}  // namespace
