/*
 * Small helpers for the titles and details of lists.
 */
#include "fmt/text_parts.hpp"

#include "text/joined.hpp"

namespace fmt {

std::string with_count(std::string_view title, std::size_t n) {
  // The first "{}" is replaced: "窗口 {} 个" with 3 gives "窗口 3 个". A title without one comes back
  // unchanged.
  const auto slot = title.find("{}");
  if (slot == std::string_view::npos) return std::string(title);
  return std::string(title.substr(0, slot)) + std::to_string(n) +
         std::string(title.substr(slot + 2));
}

std::optional<std::string> detail_text(const std::vector<std::string>& parts) {
  std::string detail = text::joined(parts, " · ");
  if (detail.empty()) return std::nullopt;
  return detail;
}

}  // namespace fmt
