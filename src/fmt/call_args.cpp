/*
 * Turns the JSON arguments of a tool call into labelled rows, a command block and an item list.
 * format_call_args first unwraps a call made through "call_runtime_tool", then looks up a rule for
 * the tool. The rule fills the command or the list and names the keys it has used up; the
 * remaining keys become rows through arg_row. Helpers return references and pointers into the
 * parsed JSON, which therefore has to outlive them. Text from the call is masked before it is
 * shown, while words from the fixed tables are not.
 */
#include "fmt/call_args.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "base/unicode.hpp"
#include "fmt/arg_labels.hpp"
#include "fmt/json_texts.hpp"
#include "fmt/shell_quote.hpp"
#include "fmt/text_parts.hpp"
#include "text/joined.hpp"
#include "text/masking.hpp"

namespace fmt {
namespace {

using api::Json;

// The limit itself still fits: a value of 160 characters stays beside its label and one of 161
// goes below it.
constexpr std::size_t kBlockChars = 160;

// Gives callers something to loop over even when the key is missing or holds another type. The
// result refers either to the shared empty array or into the object, so the object must stay alive
// while it is used.
const Json& array_or_empty(const Json& object, std::string_view key) {
  static const Json kEmpty = Json::array();
  const Json* value = member(object, key);
  return value != nullptr && value->is_array() ? *value : kEmpty;
}

std::string shown_text_or_empty(const Json& object, std::string_view key) {
  return shown_member_text(object, key).value_or("");
}

// A list titled with its count in place of the title's "{}"; none when it has no items.
std::optional<ItemList> titled_list(std::string_view title, std::vector<ListItem> items) {
  // No items leaves the list unset, so a title counting zero is not shown.
  if (items.empty()) return std::nullopt;
  // Braced initialisers run from left to right, so the count is taken before the items are moved
  // away.
  return ItemList{with_count(title, items.size()), std::move(items)};
}

// The part of a command line that runs a program: the executable unchanged, each argument
// quoted. Arguments are masked before quoting so that masking cannot eat a closing quote.
std::string process_command_line(const Json& args) {
  const Json* list = member(args, "args");
  // "argv" is read when "args" is missing, is not an array or is empty. If "argv" is no array
  // either, the line is the executable alone.
  if (list == nullptr || !list->is_array() || list->empty()) list = member(args, "argv");
  std::string line = shown_text_or_empty(args, "executable");
  if (list == nullptr || !list->is_array()) return line;
  for (const auto& argument : *list) {
    line += ' ';
    line += shell_quote(text::mask_secrets(arg_value_text(argument)));
  }
  return line;
}

void run_shell(const Json& args, CallArgs& out) {
  const auto shell = shown_member_text(args, "shell");
  std::string command = shown_text_or_empty(args, "command");
  out.command = CommandBlock{shell ? "命令 · " + *shell : "命令", command, "$"};
  // The block above took a copy; moving the command any earlier would leave that block empty.
  out.copy_text = std::move(command);
}

void run_script(const Json& args, CallArgs& out) {
  const std::string language = shown_member_text(args, "language").value_or("script");
  // Lines are counted on the script's own text, not on the form prepared for display, so changes
  // made for showing it cannot alter the number.
  const std::size_t lines = script_line_count(scalar_text(member(args, "script")).value_or(""));
  std::string script = shown_text_or_empty(args, "script");
  out.command = CommandBlock{"脚本 · " + language + "（" + std::to_string(lines) + " 行）", script,
                             std::nullopt};
  out.copy_text = std::move(script);
}

void run_process(const Json& args, CallArgs& out) {
  std::string line = process_command_line(args);
  out.command = CommandBlock{"程序", line, "$"};
  out.copy_text = std::move(line);
}

void tool_call(const Json& args, CallArgs& out) {
  const Json* arguments = member(args, "arguments");
  if (arguments == nullptr) return;
  // Masking comes after formatting, so it covers nested values too. No copy text is set here, as
  // that is kept for the three run tools.
  out.command = CommandBlock{"调用参数", text::mask_secrets(pretty_json(*arguments)), std::nullopt};
}

// A missing number is passed as 0 with its flag off, and format_line_range treats both the same
// way.
std::string line_range_of(const Json& item) {
  const auto start = finite_number(member(item, "start_line"));
  const auto limit = finite_number(member(item, "limit"));
  return format_line_range(start.has_value(), limit.has_value(), start.value_or(0),
                           limit.value_or(0));
}

void read_files(const Json& args, CallArgs& out) {
  std::vector<ListItem> items;
  for (const auto& item : array_or_empty(args, "items")) {
    // Entries that are not objects are dropped before the title is made, so its count matches the
    // items shown.
    if (item.is_object()) items.push_back({shown_text_or_empty(item, "path"), line_range_of(item)});
  }
  out.list = titled_list("读取 {} 个文件", std::move(items));
}

void observe_jobs(const Json& args, CallArgs& out) {
  std::vector<ListItem> items;
  for (const auto& item : array_or_empty(args, "items")) {
    if (!item.is_object()) continue;
    auto job = shown_member_text(item, "job_id");
    // The reference stands in only when there is no job id. An entry whose chosen text is empty is
    // left out.
    if (!job) job = shown_member_text(item, "observation_ref");
    if (job && !job->empty()) items.push_back({std::move(*job), std::nullopt});
  }
  out.list = titled_list("查看任务", std::move(items));
}

// An unknown kind comes back unchanged as a view of the caller's text, so that text must outlive
// the result. edit_item copies it into a string at once.
std::string_view edit_kind_word(std::string_view kind) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kWords{
      {{"create", "新建"}, {"delete", "删除"}, {"rename", "重命名"}, {"edit", "修改"}}};
  for (const auto& [word, shown] : kWords) {
    if (word == kind) return shown;
  }
  return kind;
}

// A change without a kind counts as an edit. Kind "rename" with two edits and to_path "b.txt"
// gives the detail parts "重命名", "2 处" and "→ b.txt"; without edits the middle part is left out.
ListItem edit_item(const Json& change) {
  const std::string kind = shown_member_text(change, "kind").value_or("edit");
  std::vector<std::string> parts{std::string(edit_kind_word(kind))};
  const Json& edits = array_or_empty(change, "edits");
  if (!edits.empty()) parts.push_back(std::to_string(edits.size()) + " 处");
  if (auto to_path = shown_member_text(change, "to_path")) parts.push_back("→ " + *to_path);
  return {shown_text_or_empty(change, "path"), detail_text(parts)};
}

void edit_project_files(const Json& args, CallArgs& out) {
  std::vector<ListItem> items;
  for (const auto& change : array_or_empty(args, "changes")) {
    if (change.is_object()) items.push_back(edit_item(change));
  }
  out.list = titled_list("改动 {} 个文件", std::move(items));
}

void search(const Json& args, CallArgs& out) {
  // Pointers avoid copying the queries; they point into args, which outlives this function.
  // Entries of "queries" come before the single "query", and both are shown when both are given.
  std::vector<const Json*> candidates;
  for (const auto& query : array_or_empty(args, "queries")) candidates.push_back(&query);
  if (const Json* query = member(args, "query")) candidates.push_back(query);
  std::vector<ListItem> items;
  for (const Json* candidate : candidates) {
    auto item = format_search_args(*candidate);
    if (item && !item->text.empty()) items.push_back(std::move(*item));
  }
  // The title depends on the queries that survived the filter, so it is chosen after the loop, and
  // before the move that empties the vector.
  const std::string_view title = items.size() == 1 ? "搜索词" : "{} 个搜索词";
  out.list = titled_list(title, std::move(items));
}

void wait_for_jobs(const Json& args, CallArgs& out) {
  std::vector<ListItem> items;
  for (const auto& job : array_or_empty(args, "job_ids")) {
    // Ids are taken whatever their JSON type, and unlike in observe_jobs none is dropped.
    items.push_back({text::mask_secrets(arg_value_text(job)), std::nullopt});
  }
  out.list = titled_list("等待任务", std::move(items));
}

// Ties a tool name to the function that shows its main arguments. Each key that fill shows must be
// in taken, or it appears a second time as a row; a key in taken that fill ignores is not shown at
// all.
struct ToolRule {
  std::string_view tool;
  std::vector<std::string_view> taken;  // keys shown by the rule, never as rows
  void (*fill)(const Json& args, CallArgs& out);
};

// The table is built on the first call and lives until the program ends, so the returned pointer
// stays valid. A null result means the tool has no rule and its arguments all go to the row loop.
const ToolRule* tool_rule(std::string_view tool) {
  static const std::array<ToolRule, 11> kRules{{
      {"run_shell", {"command", "shell"}, run_shell},
      {"run_script", {"language", "script"}, run_script},
      {"run_process", {"executable", "args", "argv"}, run_process},
      {"mcp_tool", {"arguments"}, tool_call},
      {"plugin_tool", {"arguments"}, tool_call},
      {"read_files", {"items"}, read_files},
      {"observe_jobs", {"items"}, observe_jobs},
      {"edit_project_files", {"changes"}, edit_project_files},
      {"search_and_read", {"queries", "query"}, search},
      {"search_project_texts", {"queries", "query"}, search},
      {"wait_for_job_readiness", {"job_ids"}, wait_for_jobs},
  }};
  for (const auto& rule : kRules) {
    if (rule.tool == tool) return &rule;
  }
  return nullptr;
}

// The parts match anywhere in the key, so "path" also covers "to_path" and "paths". "id" has to be
// the whole key or its "_id" ending, because as a mere part it would also match "max_width".
bool is_mono_key(std::string_view key) {
  static constexpr std::array<std::string_view, 13> kParts{
      "path",    "cwd",    "uri",      "glob",   "ref",  "commit", "pattern",
      "package", "filter", "features", "server", "tool", "name"};
  return std::any_of(kParts.begin(), kParts.end(),
                     [&](std::string_view part) { return key.find(part) != key.npos; }) ||
         key == "id" || key.ends_with("_id");
}

bool is_long(std::string_view value) { return text::char_count(value) > kBlockChars; }

FieldRow string_row(std::string label, std::string_view key, const std::string& value) {
  if (auto word = arg_value_word(key, value)) return {std::move(label), std::move(*word)};
  // A slash or backslash in the value gives the fixed-width face whatever the key. This and the
  // block test look at the value before masking.
  const bool mono = is_mono_key(key) || value.find_first_of("/\\") != value.npos;
  const bool block = value.find_first_of("\r\n") != value.npos || is_long(value);
  return {std::move(label), text::mask_secrets(value), mono, block};
}

// An empty array would pass, but arg_row has already dropped it. A single boolean, null or nested
// element sends the whole array to the JSON form.
bool is_scalar_array(const Json& value) {
  return value.is_array() && std::all_of(value.begin(), value.end(), [](const Json& element) {
           return element.is_number() || element.is_string();
         });
}

// A region at x 10, y 20 with width 300 and height 200 reads "(10, 20) 300×200". A missing or zero
// size gives none, and arg_row then shows the raw JSON.
std::optional<std::string> region_text(std::string_view key, const Json& value) {
  if (key != "region" || !value.is_object()) return std::nullopt;
  const auto width = finite_number(member(value, "width"));
  const auto height = finite_number(member(value, "height"));
  if (!width || !height || *width == 0 || *height == 0) return std::nullopt;
  return "(" + member_text(value, "x") + ", " + member_text(value, "y") + ") " +
         member_text(value, "width") + "×" + member_text(value, "height");
}

std::optional<FieldRow> arg_row(std::string_view key, const Json& value) {
  // Null, empty text and an empty array get no row, whereas false and 0 do, since they are real
  // choices.
  if (value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty()) ||
      (value.is_array() && value.empty())) {
    return std::nullopt;
  }
  std::string label(arg_label(key).value_or(key));
  if (value.is_boolean()) return FieldRow{std::move(label), value.get<bool>() ? "是" : "否"};
  if (value.is_number()) {
    std::string shown = arg_value_text(value);
    // Only numbers get the unit: 30 becomes "30 秒", while the text "30" takes the string path
    // below.
    if (key == "wait_secs" || key == "timeout_secs") shown += " 秒";
    return FieldRow{std::move(label), std::move(shown)};
  }
  if (value.is_string()) return string_row(std::move(label), key, value.get<std::string>());
  if (is_scalar_array(value)) {
    std::vector<std::string> texts;
    for (const auto& element : value) texts.push_back(arg_value_text(element));
    const std::string shown = text::joined(texts, ", ");
    return FieldRow{std::move(label), text::mask_secrets(shown), true, is_long(shown)};
  }
  if (auto region = region_text(key, value)) return FieldRow{std::move(label), std::move(*region)};
  return FieldRow{std::move(label), text::mask_secrets(pretty_json(value)), true, true};
}

}  // namespace

std::optional<CallArgs> format_call_args(const api::CallEvent& call) {
  const Json parsed = api::parse_json(call.args);
  if (!parsed.is_object()) return std::nullopt;
  std::string tool = call.tool;
  const Json* args = &parsed;
  const Json* inner_tool = member(parsed, "tool");
  const Json* inner_args = member(parsed, "arguments");
  // Unwrapping needs both a text "tool" and an object "arguments". Otherwise the outer arguments
  // are shown as they are, under the outer tool's name.
  if (call.tool == "call_runtime_tool" && inner_tool != nullptr && inner_tool->is_string() &&
      inner_args != nullptr && inner_args->is_object()) {
    tool = inner_tool->get<std::string>();
    args = inner_args;
  }

  CallArgs out;
  if (tool != call.tool) out.rows.push_back({"实际工具", text::mask_secrets(tool), true, false});
  std::vector<std::string_view> taken;
  // The argument is skipped only when the call carries a project itself; otherwise it stays
  // visible as a row.
  if (call.project) taken.push_back("project");
  if (const ToolRule* rule = tool_rule(tool)) {
    taken.insert(taken.end(), rule->taken.begin(), rule->taken.end());
    rule->fill(*args, out);
  }
  for (const auto& [key, value] : args->items()) {
    if (std::find(taken.begin(), taken.end(), key) != taken.end()) continue;
    if (auto row = arg_row(key, value)) out.rows.push_back(std::move(*row));
  }
  return out;
}

// "pattern" wins over "query". An object with neither still gives an item with empty text, which
// search then drops.
std::optional<ListItem> format_search_args(const Json& query) {
  if (query.is_string())
    return ListItem{text::mask_secrets(query.get<std::string>()), std::nullopt};
  if (!query.is_object()) return std::nullopt;
  auto shown = shown_member_text(query, "pattern");
  if (!shown) shown = shown_member_text(query, "query");
  std::vector<std::string> parts;
  // A missing mode compares unequal to both words, so it adds no part.
  const auto pattern_mode = scalar_text(member(query, "pattern_mode"));
  if (pattern_mode == "regex") parts.emplace_back("正则");
  if (pattern_mode == "literal") parts.emplace_back("原文");
  if (auto path = shown_member_text(query, "path")) parts.push_back("在 " + *path);
  if (auto glob = shown_member_text(query, "glob")) parts.push_back("文件 " + *glob);
  if (auto mode = shown_member_text(query, "mode")) parts.push_back(std::move(*mode));
  return ListItem{shown.value_or(""), detail_text(parts)};
}

std::string format_line_range(bool has_start, bool has_limit, double start, double limit) {
  const bool from = has_start && start != 0;
  const bool count = has_limit && limit != 0;
  if (from && count) {
    return "第 " + decimal_text(start) + "–" + decimal_text(start + limit - 1) + " 行";
  }
  if (from) return "从第 " + decimal_text(start) + " 行起";
  if (count) return "前 " + decimal_text(limit) + " 行";
  return "整个文件";
}

// For "\na\n\nb\n" the first line with text has index 1 and the last index 3, so the result is 3.
// Blank lines in between count; those at either end do not.
std::size_t script_line_count(std::string_view script) {
  std::size_t line = 0;
  std::optional<std::size_t> first;
  std::size_t last = 0;
  for (std::size_t begin = 0;; ++line) {
    // Without a further newline, find gives npos and min turns that into the script's size, which
    // marks the last line. A script ending in a newline gets one more, empty line, which is blank
    // and changes nothing.
    const std::size_t end = std::min(script.find('\n', begin), script.size());
    if (!text::trim_white_space(script.substr(begin, end - begin)).empty()) {
      if (!first) first = line;
      last = line;
    }
    if (end == script.size()) break;
    begin = end + 1;
  }
  return first ? last - *first + 1 : 0;
}

}  // namespace fmt
