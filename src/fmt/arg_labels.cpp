/*
 * Holds fixed tables that turn argument keys, and some of their string values, into Chinese words.
 * One lookup goes by key alone; the other picks a table by key and then searches it for the value,
 * except for "purpose", whose words come from the text library. Both report a miss as none, which
 * leaves the fallback to the caller. The tables are constant, so there is no state to set up.
 */
#include "fmt/arg_labels.hpp"

#include <array>

#include "fmt/word_rows.hpp"
#include "text/labels.hpp"

namespace fmt {
namespace {

using Row = WordRow;

// The array size is written out and must change with the rows: one row too many does not compile,
// while one too few leaves an empty row at the end.
constexpr std::array<Row, 81> kArgLabels{{
    // Command runs
    {"cwd", "工作目录"},
    {"shell", "Shell"},
    {"stdin", "标准输入"},
    {"interactive", "交互模式"},
    {"login", "登录模式"},
    {"timeout_secs", "超时"},
    {"accepted_exit_codes", "可接受的退出码"},
    {"result_expectation", "预期结果"},
    {"assertion_name", "校验名称"},
    {"purpose", "目的"},
    {"tail_lines", "输出行数"},
    {"session_id", "工作会话"},
    {"idempotency_key", "重复请求标识"},
    {"dry_run", "试运行"},
    {"confirm", "确认"},
    {"check", "仅检查"},
    // Files and search
    {"path", "路径"},
    {"paths", "路径"},
    {"to_path", "目标路径"},
    {"glob", "文件过滤"},
    {"pattern", "搜索词"},
    {"pattern_mode", "匹配方式"},
    {"query", "查询"},
    {"offset", "偏移"},
    {"limit", "数量上限"},
    {"max_reads", "最多读取"},
    {"read_before", "前文行数"},
    {"read_after", "后文行数"},
    {"with_line_numbers", "显示行号"},
    {"uri", "资源"},
    {"scope", "范围"},
    // Changes and history
    {"base_ref", "基准"},
    {"include_diff", "包含差异"},
    {"summary_only", "仅概要"},
    {"max_hunks", "最多片段"},
    {"max_hunk_lines", "每段最多行"},
    {"compact", "精简"},
    {"message", "说明"},
    {"instruction", "说明"},
    // Builds and tests
    {"package", "包"},
    {"packages", "包"},
    {"features", "特性"},
    {"all_features", "全部特性"},
    {"no_default_features", "不用默认特性"},
    {"all_targets", "全部目标"},
    {"lib", "仅库"},
    {"no_run", "只编译不运行"},
    {"filter", "测试过滤"},
    {"require_tests", "必须有测试"},
    {"min_tests", "最少测试数"},
    // Jobs
    {"job_id", "任务"},
    {"job_ids", "任务"},
    {"wait_secs", "等待"},
    {"mode", "模式"},
    // Services and projects
    {"project", "项目"},
    {"server", "服务"},
    {"tool", "工具"},
    {"name", "名称"},
    {"kind", "类型"},
    {"action", "操作"},
    {"enabled", "可用"},
    // Computer control
    {"client_id", "电脑"},
    {"application_id", "应用"},
    {"surface_id", "窗口"},
    {"display_id", "显示器"},
    {"element_id", "元素"},
    {"snapshot_generation", "截图序号"},
    {"region", "区域"},
    {"max_depth", "最大深度"},
    {"max_nodes", "最多节点"},
    {"max_width", "最大宽度"},
    {"max_height", "最大高度"},
    {"role", "角色"},
    {"subrole", "子角色"},
    {"label", "标签"},
    {"focused", "已聚焦"},
    {"text", "文字"},
    {"key", "按键"},
    {"modifiers", "修饰键"},
    {"x", "X"},
    {"y", "Y"},
}};

// The key "mode" carries two unrelated choices, how to wait for jobs and where to work. One table
// can serve both because their values do not overlap.
constexpr std::array<Row, 4> kModeWords{{{"any", "任一完成"},
                                         {"all", "全部完成"},
                                         {"checkout", "当前目录"},
                                         {"worktree", "独立工作树"}}};

constexpr std::array<Row, 2> kPatternModeWords{{{"regex", "正则"}, {"literal", "原文"}}};

constexpr std::array<Row, 3> kExpectationWords{
    {{"success", "应成功"}, {"failure", "应失败"}, {"observe", "仅观察"}}};

// These words apply under the key "action" only. The same text under another key, such as
// "status", does not reach this table.
constexpr std::array<Row, 26> kActionWords{{
    {"list", "列出"},
    {"call", "调用"},
    {"check", "检查"},
    {"press", "点按元素"},
    {"focus", "聚焦元素"},
    {"status", "状态"},
    {"reload", "重新加载"},
    {"targets", "列出可控制的电脑"},
    {"windows", "列出窗口"},
    {"describe", "查看说明"},
    {"displays", "列出显示器"},
    {"input_text", "输入文字"},
    {"applications", "列出应用"},
    {"pointer_move", "移动鼠标"},
    {"find_elements", "查找界面元素"},
    {"element_state", "查看元素状态"},
    {"pointer_click", "点击"},
    {"read_clipboard", "读取剪贴板"},
    {"snapshot_window", "截取窗口"},
    {"activate_window", "切换到窗口"},
    {"write_clipboard", "写入剪贴板"},
    {"snapshot_display", "截取屏幕"},
    {"scroll_to_element", "滚动到元素"},
    {"accessibility_tree", "读取界面结构"},
    {"launch_application", "启动应用"},
    {"accessibility_status", "检查辅助功能权限"},
}};

}  // namespace

std::optional<std::string_view> arg_label(std::string_view key) {
  return find_row(kArgLabels, key);
}

// The keys exclude each other, so at most one lookup sets the word. With key "mode" the value
// "all" gives "全部完成"; with key "path" the same value gives none. string_row shows a returned word
// without masking it, so a raw value must not be returned from here.
std::optional<std::string> arg_value_word(std::string_view key, std::string_view value) {
  std::optional<std::string_view> word;
  if (key == "mode") word = find_row(kModeWords, value);
  if (key == "pattern_mode") word = find_row(kPatternModeWords, value);
  if (key == "result_expectation") word = find_row(kExpectationWords, value);
  if (key == "action") word = find_row(kActionWords, value);
  if (key == "purpose") {
    // The purpose table falls back to the word itself; that is no translation.
    std::string label = text::run_purpose_label(value);
    // A label equal to the value falls through to none, so string_row still masks the value and
    // picks its face and layout.
    if (label != value) return label;
  }
  if (!word) return std::nullopt;
  return std::string(*word);
}

}  // namespace fmt
