#pragma once

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <type_traits>
#include <utility>

namespace api {

// The named value of one of the core's words, or `other` for a word the table does not hold.
template <class Value>
Value word_of(
    std::string_view word, Value other,
    std::initializer_list<std::pair<std::string_view, std::type_identity_t<Value>>> table) {
  const auto found = std::ranges::find(table, word, &std::pair<std::string_view, Value>::first);
  return found == table.end() ? other : found->second;
}

}  // namespace api
