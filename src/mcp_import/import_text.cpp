/*
 * Strips pasted text down to its payload, picks the JSON or the command-line reader by the first
 * character, and then makes the ids of the result distinct. The readers' ids may repeat, so the
 * numbering has to run last, over the complete list.
 */
#include "mcp_import/import_text.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "base/unicode.hpp"
#include "base/utf8_lossy.hpp"
#include "mcp_import/command_line.hpp"
#include "mcp_import/json_config.hpp"
#include "mcp_import/service_names.hpp"

namespace mcp_import {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kFence = "```";

// Drops the whole opening line, language tag included, and the closing fence if there is one; a
// fence with no second line leaves nothing.
std::string_view without_fence(std::string_view text) {
  if (!text.starts_with(kFence)) return text;
  const std::size_t line_end = text.find('\n');
  text = line_end == std::string_view::npos ? std::string_view() : text.substr(line_end + 1);
  text = text::trim_white_space(text);
  if (text.ends_with(kFence)) text.remove_suffix(kFence.size());
  return text::trim_white_space(text);
}

std::string with_suffix(const std::string& id, std::size_t n) {
  const std::string suffix = "-" + std::to_string(n);
  // The base is cut rather than the suffix, so the id stays within kMaxIdChars: with "-12", at
  // most kMaxIdChars - 3 characters of the base remain.
  return id.substr(0, kMaxIdChars - suffix.size()) + suffix;
}

}  // namespace

void make_ids_unique(std::vector<McpImportEntry>& entries) {
  std::unordered_set<std::string> taken;
  // Every id is reserved before one is changed: in "fs, fs, fs-2" the second entry finds 2 taken
  // and becomes "fs-3".
  for (const auto& entry : entries) taken.insert(entry.id);
  struct Count {
    std::size_t seen = 0;
    std::size_t next_suffix = 2;
  };
  std::unordered_map<std::string, Count> counts;
  for (auto& entry : entries) {
    Count& count = counts[entry.id];
    if (++count.seen == 1) continue;
    // The n-th entry of an id gets "-n" unless that id is taken by another entry, as "fs-2" in
    // "fs, fs, fs-2"; then the next free number. Numbers only grow, so many repeats stay cheap.
    std::size_t n = std::max(count.seen, count.next_suffix);
    while (taken.contains(with_suffix(entry.id, n))) ++n;
    count.next_suffix = n + 1;
    entry.id = with_suffix(entry.id, n);
    taken.insert(entry.id);
  }
}

ImportResult parse_import_text(std::string_view raw) {
  // Has to outlive text, which is a view into it.
  const std::string valid = text::utf8_lossy(raw);
  std::string_view text = text::trim_white_space(valid);
  while (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  text = without_fence(text::trim_white_space(text));
  if (text.empty()) return std::unexpected("请粘贴 MCP 配置（JSON）或启动命令");
  ImportResult result = text.starts_with('{') || text.starts_with('[') ? read_json_config(text)
                                                                       : read_command_line(text);
  if (result) make_ids_unique(*result);
  return result;
}

}  // namespace mcp_import
