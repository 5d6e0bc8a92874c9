#include "macos/ipc/instance_role.hpp"

#include "text/unicode.hpp"

namespace ipc {
namespace {
std::string keep_id_chars(std::string_view text) {
  std::string out;
  for (char c : text) {
    const bool ascii_alnum =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (ascii_alnum || c == '-' || c == '_') out.push_back(c);
  }
  return out;
}
}  // namespace

std::string role_stem(std::string_view role) {
  const auto dot = role.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? role : role.substr(dot + 1);
  std::string stem = keep_id_chars(text::lower_case(last));
  return stem.empty() ? "inst" : stem;
}

}  // namespace ipc
