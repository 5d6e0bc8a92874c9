/*
 * Checks the two limits that json_size_within_limits() applies to JSON text: the number of entries
 * in a single list or object, and the number of values in the whole text. Commas inside strings
 * count towards neither.
 */
#include "api/json_size.hpp"

#include <gtest/gtest.h>

#include <string>

namespace api {
namespace {

// `count` copies of `item` joined by commas.
std::string joined(std::string_view item, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += ',';
    out += item;
  }
  return out;
}

TEST(JsonSize, RefusesListsObjectsAndTotalsLongerThanAnyReply) {
  const std::size_t most = kMaxJsonContainerLength;
  const std::string inner = "[" + joined("0", 99) + "]";
  struct Case {
    const char* name;
    std::string text;
    bool within;
  };
  // The case with too many values repeats a list of 99 zeros, so that the total breaks the limit
  // and not the length of an inner list. Rounding down and adding one always passes the limit: for
  // 1000 it would be 11 lists, or 1089 zeros.
  const Case cases[] = {
      {"longest list", R"({"jobs":[)" + joined("{}", most) + "]}", true},
      {"one more", R"({"jobs":[)" + joined("{}", most + 1) + "]}", false},
      {"object with too many members", "{" + joined(R"("k":0)", most + 1) + "}", false},
      {"commas inside strings", "[\"" + std::string(most + 1, ',') + "\"]", true},
      {"escaped quote keeps the string open", "[\"\\\"" + std::string(most + 1, ',') + "\"]", true},
      {"short lists, too many values", "[" + joined(inner, kMaxJsonValues / 99 + 1) + "]", false},
      {"a long string is one value", "\"" + std::string(1 << 20, 'x') + "\"", true},
  };
  for (const auto& c : cases) EXPECT_EQ(json_size_within_limits(c.text), c.within) << c.name;
}

}  // namespace
}  // namespace api
