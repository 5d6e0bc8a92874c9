#pragma once

#include "support/ui_runtime.hpp"

// The one UI runtime of the screenshot program; every view that needs one shares it, as only one
// can be installed at a time.
test_support::TestRuntime& screenshot_runtime();
