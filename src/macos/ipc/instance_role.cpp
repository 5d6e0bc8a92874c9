/*
 * Keeps what follows the last dot of a role name as its file stem: "Local\HalvaneRemote.Host" and
 * "host" both give "host".
 */
#include "macos/ipc/instance_role.hpp"

#include "base/char_filters.hpp"
#include "base/unicode.hpp"

namespace ipc {

std::string role_stem(std::string_view role) {
  const auto dot = role.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? role : role.substr(dot + 1);
  std::string stem = text::keep_id_chars(text::lower_case(last));
  return stem.empty() ? "inst" : stem;
}

}  // namespace ipc
