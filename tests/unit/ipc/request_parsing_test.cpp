/*
 * Table tests for the text that arrives from outside: role names that become file names, requests
 * to the host and requests to the UI. Both request handlers look at the first line and want the
 * exact word. The UI side raises a flag shared by the whole process, which take_show_request()
 * reads and clears, so those tests empty it before they start.
 */
#include <gtest/gtest.h>

#include "macos/ipc/command_request.hpp"
#include "macos/ipc/instance_role.hpp"
#include "macos/ipc/ui_command.hpp"

namespace {
using ipc::HostCommand;
using Kind = HostCommand::Kind;

// The expected stems fit one rule: take the part after the last dot, lower-case it and drop what
// is not an ASCII letter, digit, "-" or "_". "a.b.MiXed!" gives "mixed", "x.../../etc" loses its
// slash and gives "etc", and an empty result becomes "inst".
TEST(RoleStem, LongAndShortNamesShareFilesAndOddNamesStaySafe) {
  const struct {
    std::string_view role;
    std::string stem;
  } cases[] = {
      {ipc::kHostLockRole, "host"},
      {ipc::kUiLockRole, "ui"},
      {"host", "host"},
      {"ui", "ui"},
      {"a.b.MiXed!", "mixed"},
      {"...", "inst"},
      {"", "inst"},
      {"x.../../etc", "etc"},
      {"x.\u212A-_9", "k-_9"},  // KELVIN SIGN lower-cases to an ASCII "k"
      {"app.Ünïcode", "ncode"},
  };
  for (const auto& c : cases) EXPECT_EQ(ipc::role_stem(c.role), c.stem) << c.role;
}

// A carriage return belongs to the line ending just when a line feed follows, so "refresh\r\n"
// matches and "show\r" does not. For install the second line is the path, trimmed of Unicode
// spaces such as U+3000 too, and further lines are ignored.
TEST(ParseHostCommand, MatchesTheFirstLineExactly) {
  const struct {
    std::string_view request;
    HostCommand command;
  } cases[] = {
      {"show", {Kind::show, ""}},
      {"refresh\r\n", {Kind::refresh, ""}},
      {"quit\nanything", {Kind::quit, ""}},
      {"install\n  /Applications/.Halvane-update.app \t\r\n",
       {Kind::install, "/Applications/.Halvane-update.app"}},
      {"install\n\u3000/a b\u00A0", {Kind::install, "/a b"}},
      {"install", {Kind::install, ""}},
      {"install\n", {Kind::install, ""}},
      {"install\n/first\n/second", {Kind::install, "/first"}},
      {"refresh now", {Kind::other, ""}},
      {"Show", {Kind::other, ""}},
      {"show\r", {Kind::other, ""}},
      {" quit", {Kind::other, ""}},
      {"", {Kind::other, ""}},
      {"\nshow", {Kind::other, ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(ipc::parse_host_command(c.request), c.command) << c.request;
}

TEST(HandleUiCommand, OnlyTheExactWordShowRaisesTheFlag) {
  const struct {
    std::string_view request;
    bool shows;
  } cases[] = {
      {"show", true},   {"show\r\n", true}, {"show\nmore text", true},
      {"show ", false}, {"Show", false},    {"show\r", false},
      {"", false},      {"refresh", false}, {"\nshow", false},
  };
  for (const auto& c : cases) {
    // Clears a flag left by an earlier case or test, which would otherwise make a refused request
    // look accepted.
    ipc::take_show_request();
    ipc::handle_ui_command(c.request);
    EXPECT_EQ(ipc::take_show_request(), c.shows) << c.request;
  }
}

// The request is a flag and not a counter: the first take returns it and leaves nothing for the
// second.
TEST(HandleUiCommand, SeveralShowsBetweenTwoPollsCountOnce) {
  ipc::take_show_request();
  ipc::handle_ui_command("show");
  ipc::handle_ui_command("show");
  EXPECT_TRUE(ipc::take_show_request());
  EXPECT_FALSE(ipc::take_show_request());
}

}  // namespace
