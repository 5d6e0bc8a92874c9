#pragma once

#include <string>
#include <string_view>

namespace fmt {

// One argument of a command line that the user may copy into a shell. Letters, digits and
// "_@%+=:,./-" stay bare; anything else goes in double quotes with `\`, `"`, `$` and the
// backtick escaped, so pasting it runs exactly that argument and expands nothing. A backslash
// is never bare: a shell would take it as an escape.
std::string shell_quote(std::string_view text);

}  // namespace fmt
