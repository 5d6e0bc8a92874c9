#pragma once

#include <string>
#include <string_view>

namespace text {

// An address without white space around it, without a leading "https://" and without trailing
// "/"; the form the views show for a web address.
std::string strip_https(std::string_view address);

// A path without the verbatim prefix of long Windows paths ("\\?\", "\\?\UNC\" → "\\").
std::string display_path(std::string_view path);

}  // namespace text
