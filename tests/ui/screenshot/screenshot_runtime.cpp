/*
 * Builds the shared test runtime on the first call and keeps it until the program exits.
 */
#include "screenshot_runtime.hpp"

test_support::TestRuntime& screenshot_runtime() {
  static test_support::TestRuntime runtime;
  return runtime;
}
