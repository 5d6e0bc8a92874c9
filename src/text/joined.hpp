/*
 * Declares the shared helper that joins strings with a separator.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace text {

std::string joined(const std::vector<std::string>& parts, std::string_view separator);

}  // namespace text
