#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/device_policy.hpp"

// The allow-list and the address lifetime as the access-control card edits them.
namespace text {

// The entries of the allow-list as typed: split at white space (line breaks included), "," and
// ";", empty pieces dropped, order and duplicates kept. The core judges each entry's form.
std::vector<std::string> allowlist_lines(std::string_view text);

// One entry a line, as the card shows a stored list.
std::string allowlist_text(const std::vector<std::string>& entries);

// A lifetime of 0 days or fewer means the address does not expire.
std::optional<std::int64_t> lifetime_days(const std::optional<std::int64_t>& days);

// One choice of the lifetime control; none for "永久有效".
struct TtlChoice {
  std::string label;
  std::optional<std::int64_t> days;
  bool operator==(const TtlChoice&) const = default;
};
// The fixed choices, then "{n} 天" when the chosen lifetime is none of them.
std::vector<TtlChoice> ttl_choices(const std::optional<std::int64_t>& chosen);

// The card differs from the loaded policy: other entries (in number, text or order; separators
// do not count) or another lifetime.
bool policy_edited(const api::DevicePolicy& loaded, const std::vector<std::string>& entries,
                   const std::optional<std::int64_t>& ttl);

// The toast after a save that sent `sent` entries.
std::string policy_saved_text(std::size_t sent);

}  // namespace text
