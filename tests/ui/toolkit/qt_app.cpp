#include <gtest/gtest.h>

#include "support/ui_runtime.hpp"

namespace {

// Widgets need one application object for the whole test program.
[[maybe_unused]] const auto* const kQtApp =
    ::testing::AddGlobalTestEnvironment(new test_support::QtAppEnvironment);

}  // namespace
