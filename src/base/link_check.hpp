#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace text {

// The link that may be handed to the system browser: the text trimmed, when it is an https link
// of at most 500 characters without white space or control characters, whose host part is not
// empty, holds a "." and no "@". Nothing otherwise. Open exactly the returned text.
std::optional<std::string> safe_link(std::string_view link);

}  // namespace text
