#include "platform/display.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

TEST(XDisplayNumber, LocalServersOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {":0", "0"},    {":12.1", "12"}, {"unix:3", "3"}, {"unix:3.0", "3"},
      {"host:0", ""}, {"", ""},        {":", ""},       {":x", ""},
  };
  for (const auto& [display, number] : cases) {
    EXPECT_EQ(platform::x_display_number(display), number) << display;
  }
}

// Sets an environment variable for one scope; nothing unsets it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* before = std::getenv(name)) before_ = before;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (before_) {
      ::setenv(name_, before_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> before_;
};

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
    ScopedEnv display("DISPLAY", c.display);
    ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
    EXPECT_EQ(platform::display_reachable(), c.reachable)
        << c.display.value_or("-") << " " << c.wayland.value_or("-");
  }
}

}  // namespace
