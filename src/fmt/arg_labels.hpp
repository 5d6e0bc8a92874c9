#pragma once

#include <optional>
#include <string>
#include <string_view>

// Chinese labels of tool-call argument keys and words of their values.
namespace fmt {

// The label of an argument key; none for a key that no row names.
std::optional<std::string_view> arg_label(std::string_view key);

// The word for a string value under "mode", "pattern_mode", "result_expectation", "action" or
// "purpose"; none when the pair has no word.
std::optional<std::string> arg_value_word(std::string_view key, std::string_view value);

}  // namespace fmt
