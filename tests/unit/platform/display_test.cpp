/*
 * Checks how a display string is reduced to a local X display number, and when the process counts
 * as having a reachable display. The second test sets both display variables for each row and
 * undoes them at the end of the iteration, so rows don't affect each other.
 */
#include "platform/display.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/scoped_env.hpp"

namespace {

// The screen suffix is dropped, so :12.1 gives 12. A host name or a missing number gives an empty
// string.
TEST(XDisplayNumber, LocalServersOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {":0", "0"},    {":12.1", "12"}, {"unix:3", "3"}, {"unix:3.0", "3"},
      {"host:0", ""}, {"", ""},        {":", ""},       {":x", ""},
  };
  for (const auto& [display, number] : cases) {
    EXPECT_EQ(platform::x_display_number(display), number) << display;
  }
}

using test_support::ScopedEnv;

TEST(DisplayReachable, NeedsANamedDisplayThatAnswers) {
  struct Case {
    std::optional<std::string> display, wayland;
    bool reachable;
  } cases[] = {
      {std::nullopt, std::nullopt, false}, {"", "", false},
      {":4711", std::nullopt, false},  // no X server listens there
      {std::nullopt, "wayland-0", true},   {"remote.example:0", std::nullopt, true},
  };
  for (const auto& c : cases) {
    // An absent value is passed as a null pointer and an empty one as an empty string, so the
    // table covers both cases.
    ScopedEnv display("DISPLAY", c.display ? c.display->c_str() : nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland ? c.wayland->c_str() : nullptr);
    EXPECT_EQ(platform::display_reachable(), c.reachable)
        << c.display.value_or("-") << " " << c.wayland.value_or("-");
  }
}

}  // namespace
