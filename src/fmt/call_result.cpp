/*
 * Turns the JSON result of a call into labelled rows. The result may wrap its members in an
 * "output" object, so that is unwrapped first and the outer "success" is merged back in. Each
 * member then passes two filters: its key must have a label, and is_hidden must not find it empty
 * or needless for this call. What remains is translated or masked by value_text. A missing or
 * unusable result gives no rows rather than an error.
 */
#include "fmt/call_result.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "fmt/json_texts.hpp"
#include "fmt/word_rows.hpp"
#include "text/labels.hpp"
#include "text/masking.hpp"
#include "text/number_clamp.hpp"
#include "text/time_texts.hpp"

namespace fmt {
namespace {

using api::Json;
using Row = WordRow;

// This table also decides what may be shown: a key without a row here is skipped. The order of the
// rows comes from the result, not from this table.
constexpr std::array<Row, 29> kResultLabels{{
    {"success", "成功"},
    {"exit_code", "退出码"},
    {"execution_state", "执行状态"},
    {"failure_kind", "失败原因"},
    {"error_kind", "错误类型"},
    {"code", "错误码"},
    {"duration_ms", "耗时"},
    {"truncated", "已截断"},
    {"stdout_truncated", "输出已截断"},
    {"total_lines", "总行数"},
    {"count", "数量"},
    {"returned_count", "返回数"},
    {"matched_count", "匹配数"},
    {"requested_count", "请求数"},
    {"succeeded_count", "成功数"},
    {"failed_count", "失败数"},
    {"job_id", "任务"},
    {"status", "状态"},
    {"cwd", "工作目录"},
    {"shell", "Shell"},
    {"changed", "有改动"},
    {"head_commit", "HEAD"},
    {"expectation_satisfied", "符合预期"},
    {"platform", "平台"},
    {"version", "版本"},
    {"trusted", "已授权"},
    {"node_count", "节点数"},
    {"scanned_nodes", "已扫描节点"},
    {"state_changed", "界面有变化"},
}};

constexpr std::array<Row, 6> kExecutionWords{{{"failed", "失败"},
                                              {"pending", "进行中"},
                                              {"running", "运行中"},
                                              {"completed", "已完成"},
                                              {"uncertain", "结果不确定"},
                                              {"not_started", "未执行"}}};

constexpr std::array<Row, 11> kFailureWords{{{"timeout", "超时"},
                                             {"timed_out", "超时"},
                                             {"cancelled", "已取消"},
                                             {"spawn_failed", "无法启动程序"},
                                             {"stale_handle", "窗口 / 元素已失效"},
                                             {"stale_element", "元素已失效"},
                                             {"invalid_arguments", "参数不正确"},
                                             {"insufficient_scope", "没有权限"},
                                             {"command_exit_nonzero", "命令非零退出"},
                                             {"capability_unavailable", "这台电脑不支持该操作"},
                                             {"stale_snapshot_generation", "截图已过期"}}};

// An array under one of these keys makes the result count as a list, which hides "count" and
// changes the label of "truncated".
constexpr std::array<std::string_view, 10> kListKeys{
    "commits",      "windows",  "displays", "elements", "nodes",
    "applications", "projects", "targets",  "items",    "matches"};

std::optional<Json> whole_result(const api::CallEvent& call) {
  if (!call.result) return std::nullopt;
  auto whole = api::parse_json(*call.result);
  if (!whole.is_object()) return std::nullopt;
  return whole;
}

// Returns a reference into the whole result, so the argument must outlive it. An "output" that is
// not an object is ignored and the whole result is used.
const Json& object_of(const Json& whole) {
  const Json* output = member(whole, "output");
  return output != nullptr && output->is_object() ? *output : whole;
}

bool has_list(const Json& object) {
  return std::any_of(kListKeys.begin(), kListKeys.end(), [&](std::string_view key) {
    const Json* value = member(object, key);
    return value != nullptr && value->is_array();
  });
}

// "success" of the whole result first, then the result object's members; a repeated key keeps
// its first place and takes the later value.
Json merged_result(const Json& whole, const Json& object) {
  // With an outer success of true and an output of exit_code 0 and success false, the merged
  // object starts with success false, followed by exit_code 0.
  Json merged = Json::object();
  if (const Json* success = member(whole, "success"); success != nullptr && success->is_boolean()) {
    merged["success"] = *success;
  }
  for (const auto& [key, value] : object.items()) merged[key] = value;
  return merged;
}

bool says_nothing(const Json& value) {
  return value.is_null() || value.is_array() || value.is_object() ||
         (value.is_string() && value.get_ref<const std::string&>().empty());
}

// Drops members that are empty, that the call already carries or that add nothing in its state.
// Empty values go first, so the comparisons below see only booleans, numbers and non-empty text.
bool is_hidden(const api::CallEvent& call, bool list, std::string_view key, const Json& value) {
  if (says_nothing(value)) return true;
  const api::CallState state = api::call_state_of(call);
  if (key == "count") return list;
  if (key == "job_id") return call.job_id.has_value();
  if (key == "exit_code") return call.exit_code.has_value();
  // A failure flag is hidden only when the call's state is Ok; success true is kept in each state.
  if (key == "success") return value == false && state == api::CallState::Ok;
  if (key == "truncated" || key == "stdout_truncated") return value == false;
  // Shown only for a call in the Error state whose value is not true; a met expectation gets no
  // row.
  if (key == "expectation_satisfied") return !(state == api::CallState::Error && value != true);
  // A non-zero exit is left out as a reason even when the call failed; other reasons are left out
  // only for a call that is Ok.
  if (key == "failure_kind") return value == "command_exit_nonzero" || state == api::CallState::Ok;
  if (key == "execution_state") return state == api::CallState::Background;
  return false;
}

// Words found in the tables are shown as they are. An unknown word falls back to the masked value,
// so new states still appear, untranslated.
std::string string_value(std::string_view key, const std::string& value) {
  if (key == "status") return text::mask_secrets(text::job_status_label(value));
  std::optional<std::string_view> word;
  if (key == "execution_state") word = find_row(kExecutionWords, value);
  if (key == "failure_kind" || key == "error_kind") word = find_row(kFailureWords, value);
  return word ? std::string(*word) : text::mask_secrets(value);
}

std::string value_text(std::string_view key, const Json& value) {
  if (value.is_boolean()) return value.get<bool>() ? "是" : "否";
  if (value.is_string()) return string_value(key, value.get<std::string>());
  // Booleans and strings have returned above, and is_hidden has removed null, arrays and objects,
  // so the value is a number here and can be read as a double. The fraction is cut off, so 1234.9
  // counts as 1234 ms.
  if (key == "duration_ms") {
    return text::duration_ms_text(text::clamp_to_i64(std::trunc(value.get<double>())));
  }
  return arg_value_text(value);
}

}  // namespace

std::optional<Json> result_object(const api::CallEvent& call) {
  auto whole = whole_result(call);
  if (!whole) return std::nullopt;
  // The return type makes this a copy, which is needed because the reference points into a local
  // that ends here.
  return object_of(*whole);
}

std::vector<FieldRow> format_call_result(const api::CallEvent& call) {
  const auto whole = whole_result(call);
  if (!whole) return {};
  const Json& object = object_of(*whole);
  const Json merged = merged_result(*whole, object);
  const bool list = has_list(object);
  std::vector<FieldRow> rows;
  for (const auto& [key, value] : merged.items()) {
    auto label = find_row(kResultLabels, key);
    if (!label || is_hidden(call, list, key, value)) continue;
    // is_hidden has already dropped a false value, so this label appears only when the list really
    // was cut short.
    if (key == "truncated" && list) label = "还有更多";
    const bool mono = key == "cwd" || key == "head_commit";
    rows.push_back({std::string(*label), value_text(key, value), mono, false});
  }
  return rows;
}

}  // namespace fmt
