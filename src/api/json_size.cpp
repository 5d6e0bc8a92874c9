#include "api/json_size.hpp"

#include <vector>

namespace api {

bool json_size_within_limits(std::string_view text) {
  // Entries of each open container so far, counted by its separators.
  std::vector<std::size_t> open;
  std::size_t values = 1;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      open.push_back(1);
    } else if ((c == ']' || c == '}') && !open.empty()) {
      open.pop_back();
    } else if (c == ',' && !open.empty()) {
      if (++open.back() > kMaxJsonContainerLength || ++values > kMaxJsonValues) return false;
    }
  }
  return true;
}

}  // namespace api
