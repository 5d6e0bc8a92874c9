#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace api {

// No real reply holds a list or an object this long, nor this many values in all. Larger text
// is refused before a document is built: a few megabytes of "{}," would become millions of
// records, and an object's members are looked up one by one.
inline constexpr std::size_t kMaxJsonContainerLength = 10'000;
inline constexpr std::size_t kMaxJsonValues = 200'000;

// Reads JSON text piece by piece as it arrives and tells once it holds an array or object of
// more than kMaxJsonContainerLength entries or more than kMaxJsonValues values in all, so a
// reply can be refused before it is whole. Separators inside strings do not count; text that is
// not JSON may pass and is left to the parser.
class JsonSizeScan {
 public:
  // False from the piece on which the text went past a limit.
  bool feed(std::string_view piece);

 private:
  std::vector<std::size_t> open_;  // entries of each open container so far
  std::size_t values_ = 1;
  bool in_string_ = false;
  bool escaped_ = false;
  bool over_ = false;
};

// The same for a whole text at once.
bool json_size_within_limits(std::string_view text);

}  // namespace api
