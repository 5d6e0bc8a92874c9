#include "screenshot_runtime.hpp"

#include <filesystem>

namespace {

// The views keep their preferences files in the test root, which the first test of a fresh build
// has to make.
struct TestRoot {
  TestRoot() { std::filesystem::create_directories(HALVANE_TEST_ROOT); }
};

struct ScreenshotRuntime : TestRoot {
  test_support::TestRuntime runtime;
};

}  // namespace

test_support::TestRuntime& screenshot_runtime() {
  static ScreenshotRuntime held;
  return held.runtime;
}
