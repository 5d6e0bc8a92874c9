/*
 * Pins down how the JSON arguments of a tool call become readable text: labelled rows, an optional
 * command block, an optional list of items and the text to copy. The main test feeds one call per
 * table row through format_call_args and compares the complete result. Two smaller tests cover the
 * line range wording and the script line count that appear inside those results.
 */
#include "fmt/call_args.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "print_parts.hpp"

namespace {

using fmt::CallArgs;
using fmt::CommandBlock;
using fmt::FieldRow;
using fmt::ItemList;

// Repeats whole strings rather than bytes, so a multi-byte character stays intact: 160 copies of 字
// are 160 characters but 480 bytes in UTF-8.
std::string repeated(std::string_view piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

// The project belongs to the call itself, apart from a project key inside args. When it is set, as
// p1 is in one row, the row for the key disappears.
api::CallEvent call_of(std::string_view tool, std::string args,
                       std::optional<std::string> project = std::nullopt) {
  api::CallEvent call;
  call.tool = tool;
  call.args = std::move(args);
  call.project = std::move(project);
  return call;
}

struct ArgsCase {
  std::string name;
  api::CallEvent call;
  // nullopt means the arguments are not a JSON object, as with plain text or an array. An empty
  // object still gives a CallArgs, which for run_shell even holds a command block with empty text.
  std::optional<CallArgs> shown;
};

// In a FieldRow, the third value marks monospaced text such as a path, and the fourth marks a
// value shown as a block. Empty strings, empty arrays and nulls give no row.
TEST(FormatCallArgs, ShowsEachToolsArgumentsReadably) {
  // Sits on the limit for inline text: 160 characters stay in the row, and one more turns the
  // value into a block. A line break does the same at any length.
  const std::string chars160 = repeated("字", 160);
  const ArgsCase cases[] = {
      {"not JSON", call_of("run_shell", "ls -la"), std::nullopt},
      {"an array", call_of("run_shell", "[1]"), std::nullopt},
      {"an empty object", call_of("run_shell", "{}"),
       CallArgs{{}, CommandBlock{"命令", "", "$"}, {}, ""}},
      {"unknown tool, empty object", call_of("x", "{}"), CallArgs{}},
      {"shell with cwd and timeout",
       call_of("run_shell", R"({"command":"make -j4","cwd":"/tmp","timeout_secs":30})"),
       CallArgs{{{"工作目录", "/tmp", true, false}, {"超时", "30 秒"}},
                CommandBlock{"命令", "make -j4", "$"},
                {},
                "make -j4"}},
      {"shell named", call_of("run_shell", R"({"shell":"zsh","command":"echo hi"})"),
       CallArgs{{}, CommandBlock{"命令 · zsh", "echo hi", "$"}, {}, "echo hi"}},
      {"process quoting",
       call_of("run_process",
               R"({"executable":"/usr/bin/git","args":["log","--format=%h %s","","$HOME"]})"),
       CallArgs{{},
                CommandBlock{"程序", R"(/usr/bin/git log "--format=%h %s" "" "\$HOME")", "$"},
                {},
                R"(/usr/bin/git log "--format=%h %s" "" "\$HOME")"}},
      {"process argv when args is empty",
       call_of("run_process", R"({"executable":"ls","args":[],"argv":["-l",2]})"),
       CallArgs{{}, CommandBlock{"程序", "ls -l 2", "$"}, {}, "ls -l 2"}},
      {"script counting 3",
       call_of("run_script", "{\"script\":\"\\n  \\nmake\\n\\nmake test\\n\"}"),
       CallArgs{{},
                CommandBlock{"脚本 · script（3 行）", "\n  \nmake\n\nmake test\n", {}},
                {},
                "\n  \nmake\n\nmake test\n"}},
      {"runtime tool unwrapped",
       call_of("call_runtime_tool",
               R"({"tool":"run_shell","arguments":{"command":"pwd"},"session_id":"s1"})"),
       CallArgs{
           {{"实际工具", "run_shell", true, false}}, CommandBlock{"命令", "pwd", "$"}, {}, "pwd"}},
      {"runtime tool without inner arguments stays itself",
       call_of("call_runtime_tool", R"({"tool":"run_shell"})"),
       CallArgs{{{"工具", "run_shell", true, false}}}},
      {"project hidden", call_of("x", R"({"project":"demo","path":"a.txt"})", "p1"),
       CallArgs{{{"路径", "a.txt", true, false}}}},
      {"project shown", call_of("x", R"({"project":"demo"})"), CallArgs{{{"项目", "demo"}}}},
      {"tool arguments", call_of("mcp_tool", R"({"server":"gh","arguments":{"q":[1]}})"),
       CallArgs{{{"服务", "gh", true, false}},
                CommandBlock{"调用参数", "{\n  \"q\": [\n    1\n  ]\n}", {}}}},
      {"read_files with five elements",
       call_of("read_files", R"({"items":[{"path":"a"},{"path":"b","start_line":10,"limit":5},
                 {"path":"c","limit":20},{"path":"d","start_line":7},"e"]})"),
       CallArgs{{},
                {},
                ItemList{"读取 4 个文件",
                         {{"a", "整个文件"},
                          {"b", "第 10–14 行"},
                          {"c", "前 20 行"},
                          {"d", "从第 7 行起"}}}}},
      {"one search query",
       call_of("search_project_texts",
               R"({"query":{"pattern":"TODO","pattern_mode":"regex","path":"src","glob":"*.rs"}})"),
       CallArgs{{}, {}, ItemList{"搜索词", {{"TODO", "正则 · 在 src · 文件 *.rs"}}}}},
      {"two search queries",
       call_of("search_and_read",
               R"({"queries":["alpha",{"query":"beta","mode":"files"},"",7],"max_reads":3})"),
       CallArgs{
           {{"最多读取", "3"}}, {}, ItemList{"2 个搜索词", {{"alpha", {}}, {"beta", "files"}}}}},
      {"a rename and an edit", call_of("edit_project_files", R"({"changes":[
                 {"kind":"rename","path":"a.rs","to_path":"b.rs"},
                 {"path":"c.rs","edits":[{},{},{}]}]})"),
       CallArgs{{},
                {},
                ItemList{"改动 2 个文件", {{"a.rs", "重命名 · → b.rs"}, {"c.rs", "修改 · 3 处"}}}}},
      {"observed and awaited jobs",
       call_of("observe_jobs", R"({"items":[{"job_id":"j1"},{"observation_ref":"o2"},{}]})"),
       CallArgs{{}, {}, ItemList{"查看任务", {{"j1", {}}, {"o2", {}}}}}},
      {"an unknown key", call_of("x", R"({"weird":"a/b","plain":"text","id":"7"})"),
       CallArgs{{{"weird", "a/b", true, false}, {"plain", "text"}, {"id", "7", true, false}}}},
      {"160 and 161 characters",
       call_of("x", "{\"message\":\"" + chars160 + "\",\"instruction\":\"" + chars160 + "!\"}"),
       CallArgs{{{"说明", chars160, false, false}, {"说明", chars160 + "!", false, true}}}},
      {"a line break makes a block", call_of("x", R"({"stdin":"a\nb"})"),
       CallArgs{{{"标准输入", "a\nb", false, true}}}},
      {"mixed arrays",
       call_of("x", R"({"paths":[1,"a"],"modifiers":[true,1],"e":[],"s":"","n":null,"o":{"k":1}})"),
       CallArgs{{{"路径", "1, a", true, false},
                 {"修饰键", "[\n  true,\n  1\n]", true, true},
                 {"o", "{\n  \"k\": 1\n}", true, true}}}},
      {"numbers and booleans",
       call_of("x", R"({"wait_secs":2.5,"limit":30.0,"dry_run":false,"x":-0})"),
       CallArgs{{{"等待", "2.5 秒"}, {"数量上限", "30.0"}, {"试运行", "否"}, {"X", "0"}}}},
      {"region", call_of("x", R"({"region":{"x":1,"y":2,"width":300,"height":200}})"),
       CallArgs{{{"区域", "(1, 2) 300×200"}}}},
      {"region with width 0", call_of("x", R"({"region":{"width":0,"height":200}})"),
       CallArgs{{{"区域", "{\n  \"width\": 0,\n  \"height\": 200\n}", true, true}}}},
      {"value words",
       call_of("x", R"({"action":"snapshot_window","mode":"all","purpose":"test","kind":"any"})"),
       CallArgs{{{"操作", "截取窗口"}, {"模式", "全部完成"}, {"目的", "测试"}, {"类型", "any"}}}},
      {"words without a translation", call_of("x", R"({"action":"wave","purpose":"fun/stuff"})"),
       CallArgs{{{"操作", "wave"}, {"目的", "fun/stuff", true, false}}}},
      {"credentials masked where shown and copied",
       call_of("run_shell",
               R"({"command":"curl -H 'Authorization: Bearer abc.def' x","token":"hlv_dev_s3"})"),
       CallArgs{{{"token", "(已隐藏)"}},
                CommandBlock{"命令", "curl -H 'Authorization: Bearer (已隐藏)' x", "$"},
                {},
                "curl -H 'Authorization: Bearer (已隐藏)' x"}},
      {"a masked argument keeps its quotes",
       call_of(
           "run_process",
           R"({"executable":"ssh-add","args":["-----BEGIN KEY-----\nabc\n-----END KEY-----"]})"),
       CallArgs{{}, CommandBlock{"程序", "ssh-add \"(已隐藏)\"", "$"}, {}, "ssh-add \"(已隐藏)\""}},
  };
  for (const auto& c : cases) {
    // Compares whole optionals, so an unexpected extra row, block or list fails the case just as a
    // missing one does.
    EXPECT_EQ(fmt::format_call_args(c.call), c.shown) << c.name;
  }
}

// The two flags say whether a start and a limit were given, and the two numbers follow in that
// order.
TEST(FormatLineRange, CountsFromTheStartAndClampsHugeNumbers) {
  EXPECT_EQ(fmt::format_line_range(false, false, 0, 0), "整个文件");
  // Zeros count as not given, even with both flags set.
  EXPECT_EQ(fmt::format_line_range(true, true, 0, 0), "整个文件");
  // The last line is start + limit - 1, here 1.5 + 2 - 1 = 2.5; fractions are kept.
  EXPECT_EQ(fmt::format_line_range(true, true, 1.5, 2), "第 1.5–2.5 行");
  // The sum exceeds what a double can hold and becomes infinity, so the end has to be clamped to
  // the 64-bit maximum rather than converted directly.
  EXPECT_EQ(fmt::format_line_range(true, true, 1e308, 1e308),
            "第 9223372036854775807–9223372036854775807 行");
  // Without a start the text counts from the top, and a negative limit is clamped at the 64-bit
  // minimum.
  EXPECT_EQ(fmt::format_line_range(false, true, 0, -1e300), "前 -9223372036854775808 行");
}

// Blank lines before the first and after the last line with text do not count, but those between
// them do.
TEST(ScriptLineCount, CountsFromTheFirstToTheLastLineWithText) {
  EXPECT_EQ(fmt::script_line_count(""), 0u);
  EXPECT_EQ(fmt::script_line_count(" \n\t\n　"), 0u);  // U+3000 is white space too
  EXPECT_EQ(fmt::script_line_count("one"), 1u);
  EXPECT_EQ(fmt::script_line_count("\n\na\n \nb\n\n"), 3u);
}

}  // namespace
