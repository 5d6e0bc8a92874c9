#include "macos/host/host_commands.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using halvane::host::dispatch_host_command;
using halvane::host::HostCommandActions;

// Which action ran, with the install path where there is one.
std::vector<std::string> actions_for(std::string_view request) {
  std::vector<std::string> ran;
  const HostCommandActions actions{
      .show = [&] { ran.push_back("show"); },
      .refresh = [&] { ran.push_back("refresh"); },
      .install =
          [&](std::string path) {
            ran.push_back("install:" + path);
            return true;
          },
      .quit = [&] { ran.push_back("quit"); },
  };
  dispatch_host_command(request, actions);
  return ran;
}

TEST(HostCommands, OnlyARefusedInstallIsAnsweredAsRefused) {
  const HostCommandActions actions{
      .show = [] {},
      .refresh = [] {},
      .install = [](std::string path) { return path != "/refused"; },
      .quit = [] {},
  };
  // "other" matches no action and still yields true: false is kept for an install that its action
  // turned down.
  for (std::string_view request : {"show", "refresh", "quit", "install\n/taken", "other"}) {
    EXPECT_TRUE(dispatch_host_command(request, actions)) << request;
  }
  EXPECT_FALSE(dispatch_host_command("install\n/refused", actions));
}

TEST(HostCommands, EachRequestRunsItsOneAction) {
  struct Case {
    std::string_view request;
    std::vector<std::string> expected;
  };
  // The first line must match exactly, apart from its line ending, and text after it matters only
  // to install. The path loses its outer blanks but keeps inner ones, as in "/a b/c.app"; without
  // a second line it is empty. The explicit length 5 keeps the NUL, so that request differs from
  // "quit".
  const std::vector<Case> cases = {
      {"show", {"show"}},
      {"show\n", {"show"}},
      {"refresh\r\n", {"refresh"}},
      {"quit\nextra", {"quit"}},
      {"install\n  /Applications/.Halvane-update.app \t\n",
       {"install:/Applications/.Halvane-update.app"}},
      {"install\n/a b/c.app", {"install:/a b/c.app"}},
      {"install", {"install:"}},
      {"refresh now", {}},
      {"SHOW", {}},
      {" quit", {}},
      {"", {}},
      {std::string_view("quit\0", 5), {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(actions_for(c.request), c.expected) << "request: " << c.request;
  }
}
}  // namespace
