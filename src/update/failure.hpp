#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace update {

// A failed step of an update, carrying the sentence the user sees.
inline std::unexpected<std::string> fail(std::string_view text) {
  return std::unexpected(std::string(text));
}

}  // namespace update
