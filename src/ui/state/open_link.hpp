#pragma once

#include <string>

#include "ui/state/store.hpp"

namespace halvane::ui::state {

// Opens a web address in the browser after the link check. A refused address is told in the
// Error toast "这个链接不安全，已拒绝打开"; a browser that cannot be started is only logged.
void open_link(Store& store, const std::string& url);

}  // namespace halvane::ui::state
