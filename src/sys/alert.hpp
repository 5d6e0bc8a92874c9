#pragma once

#include <string_view>

namespace sys {

// Shows a modal stop dialog with one button "好" and blocks the calling thread until it is
// closed, or gives up by itself after 120 s. A missing or failing dialog tool is ignored.
void show_alert(std::string_view title, std::string_view text);

}  // namespace sys
