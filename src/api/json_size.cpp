/*
 * Bounds the size of JSON text by counting commas outside strings, keeping its state between
 * pieces so that a string or an escape may be split across two calls of feed.
 */
#include "api/json_size.hpp"

namespace api {

bool JsonSizeScan::feed(std::string_view piece) {
  for (const char c : piece) {
    if (over_) break;
    if (in_string_) {
      if (escaped_) {
        escaped_ = false;
      } else if (c == '\\') {
        escaped_ = true;
      } else if (c == '"') {
        in_string_ = false;
      }
    } else if (c == '"') {
      in_string_ = true;
    } else if (c == '[' || c == '{') {
      // Starts at one entry, so an empty container counts as one; 9,999 commas reach the limit of
      // 10,000 and the next comma passes it.
      open_.push_back(1);
    } else if ((c == ']' || c == '}') && !open_.empty()) {
      open_.pop_back();
    } else if (c == ',' && !open_.empty()) {
      // The total is one plus the commas inside containers, so [1,2,3] counts 3. Once over_ is
      // set, later pieces are refused unread.
      over_ = ++open_.back() > kMaxJsonContainerLength || ++values_ > kMaxJsonValues;
    }
  }
  return !over_;
}

bool json_size_within_limits(std::string_view text) { return JsonSizeScan().feed(text); }

}  // namespace api
