/*
 * Converts the allow-list and the address lifetime between their stored form and the form being
 * edited, and tells whether the two differ. policy_edited normalises only the loaded lifetime, so
 * its `ttl` has to use none, not 0, for an address that does not expire.
 */
#include "text/access_policy.hpp"

#include <algorithm>

#include "base/unicode.hpp"

namespace text {
namespace {

constexpr std::int64_t kFixedChoices[] = {7, 30, 90, 180, 365};

bool separates(char32_t c) { return c == U',' || c == U';' || is_white_space(c); }

}  // namespace

std::vector<std::string> allowlist_lines(std::string_view text) {
  std::vector<std::string> entries;
  std::size_t start = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t here = pos;
    // next_char moves `pos` past the character it returns, so `here` is where that character
    // began. In "a, b" the comma at 1 ends the piece "a"; the space at 2 finds `start` equal to
    // `here` and adds nothing.
    if (separates(next_char(text, pos))) {
      if (here > start) entries.emplace_back(text.substr(start, here - start));
      start = pos;
    }
  }
  if (pos > start) entries.emplace_back(text.substr(start));
  return entries;
}

std::string allowlist_text(const std::vector<std::string>& entries) {
  std::string out;
  for (const std::string& entry : entries) {
    if (!out.empty()) out += '\n';
    out += entry;
  }
  return out;
}

std::optional<std::int64_t> lifetime_days(const std::optional<std::int64_t>& days) {
  if (days && *days > 0) return days;
  return std::nullopt;
}

std::vector<TtlChoice> ttl_choices(const std::optional<std::int64_t>& chosen) {
  std::vector<TtlChoice> choices{{"永久有效", std::nullopt}};
  for (std::int64_t days : kFixedChoices) {
    choices.push_back({days == 365 ? "1 年" : std::to_string(days) + " 天", days});
  }
  // No chosen lifetime matches the first choice, and 30 matches a fixed one; 45 matches none and
  // is appended, so the current value can still be shown.
  if (chosen && std::ranges::find(choices, chosen, &TtlChoice::days) == choices.end()) {
    choices.push_back({std::to_string(*chosen) + " 天", chosen});
  }
  return choices;
}

bool policy_edited(const api::DevicePolicy& loaded, const std::vector<std::string>& entries,
                   const std::optional<std::int64_t>& ttl) {
  // A stored lifetime of 0 reads as none here, so it does not count as an edit by itself.
  return entries != loaded.ip_allowlist || ttl != lifetime_days(loaded.capability_ttl_days);
}

std::string policy_saved_text(std::size_t sent) {
  if (sent == 0) return "已保存访问控制";
  return "已保存：只允许 " + std::to_string(sent) + " 条 IP 规则访问";
}

}  // namespace text
