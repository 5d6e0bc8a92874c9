#pragma once

#include <memory>

#include "ui/state/store.hpp"

namespace halvane::ui::state {

// The UI process's live Store: preferences from the data home, the real core and host. Needs
// the resolved data home and the installed Runtime.
std::unique_ptr<Store> create_app_store();

}  // namespace halvane::ui::state
