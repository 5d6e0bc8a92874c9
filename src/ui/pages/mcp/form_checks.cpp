/*
 * Judges an id, an address and argument text with plain functions that keep no state.
 * service_id_error() tests the id's form first, then compares it with the list it is handed.
 * args_text() and form_args() work as a pair: one joins stored arguments into lines, the other
 * turns the edited lines back into arguments.
 */
#include "ui/pages/mcp/form_checks.hpp"

#include <algorithm>

#include "ui/pages/mcp/services.hpp"

namespace halvane::ui::pages::mcp {

bool is_valid_service_id(std::string_view id) {
  return !id.empty() && id.size() <= 64 && std::ranges::all_of(id, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
  });
}

std::optional<std::string> service_id_error(std::string_view id,
                                            const std::optional<std::string>& editing,
                                            const std::vector<api::McpProvider>& services) {
  if (!is_valid_service_id(id)) {
    return "ID 只能使用小写字母、数字、点、下划线和连字符，最长 64 个字符";
  }
  const auto named = [&](std::string_view wanted) {
    return std::ranges::any_of(services, [&](const auto& s) { return s.id == wanted; });
  };
  // An edited service is expected in the list, so the duplicate and limit checks below apply only
  // to adding.
  if (editing) {
    if (!named(*editing)) return "服务已不在列表中，请刷新后重试";
    return std::nullopt;
  }
  if (named(id)) return "服务 " + std::string(id) + " 已存在，请使用「编辑」按钮";
  if (enabled_count(services) >= kEnabledLimit) return "已达到同时启用服务的上限，请先停用一个";
  return std::nullopt;
}

bool is_web_address(std::string_view url) {
  return url.starts_with("https://") || url.starts_with("http://");
}

std::string args_text(const std::vector<std::string>& args) {
  std::string out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) out += '\n';
    out += args[i];
  }
  return out;
}

std::vector<std::string> form_args(std::string_view text, const std::vector<std::string>& stored) {
  // Splitting cannot restore an argument that holds a newline itself: the single argument "a\nb"
  // shows as two lines, and only this comparison keeps it whole.
  if (text == args_text(stored)) return stored;
  std::vector<std::string> out;
  if (text.empty()) return out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!last && line.ends_with('\r')) line.remove_suffix(1);
    out.emplace_back(line);
    // "a\n" leaves start at 2, the size, and the loop ends with one argument; "a\n\n" yields "a"
    // and an empty one.
    start = end + 1;
  }
  return out;
}

}  // namespace halvane::ui::pages::mcp
