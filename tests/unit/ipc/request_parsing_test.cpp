#include <gtest/gtest.h>

#include "macos/ipc/command_request.hpp"
#include "macos/ipc/instance_role.hpp"
#include "macos/ipc/ui_command.hpp"

namespace {
using ipc::HostCommand;
using Kind = HostCommand::Kind;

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

TEST(DecodeLossyUtf8, ReplacesEachIllFormedRunAndKeepsValidText) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"show", "show"},
      {"安装 \xF0\x9F\x98\x80", "安装 \xF0\x9F\x98\x80"},
      {"a\xFFz", "a\uFFFDz"},
      {"\xC0\x80", "\uFFFD\uFFFD"},                      // overlong NUL
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // surrogate
      {"\xE2\x82", "\uFFFD"},                            // cut short at the end
      {"\xE2\x82show", "\uFFFDshow"},                    // cut short before ASCII
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {std::string("s\0w", 3), std::string("s\0w", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(ipc::decode_lossy_utf8(c.bytes), c.text) << c.bytes;
}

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
    ipc::take_show_request();
    ipc::handle_ui_command(c.request);
    EXPECT_EQ(ipc::take_show_request(), c.shows) << c.request;
  }
}

TEST(HandleUiCommand, SeveralShowsBetweenTwoPollsCountOnce) {
  ipc::take_show_request();
  ipc::handle_ui_command("show");
  ipc::handle_ui_command("show");
  EXPECT_TRUE(ipc::take_show_request());
  EXPECT_FALSE(ipc::take_show_request());
}

}  // namespace
