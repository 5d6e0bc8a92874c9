/*
 * Checks that the two start-up flags are recognised only as whole, case-sensitive arguments, in
 * either order and beside unknown ones.
 */
#include "macos/host/role_choice.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {
using halvane::host::choose_role;
using halvane::host::RoleChoice;

struct Case {
  std::vector<const char*> args;
  // The UI flag comes first, then the minimized one: "--ui" alone gives {true, false}.
  RoleChoice expected;
};

TEST(RoleChoice, FlagsMatchWholeArgumentsOnly) {
  // 0xff never occurs in UTF-8. Such an argument must neither match nor stop the scan, so the flag
  // after it still counts.
  const char not_utf8[] = {'\xff', '-', '-', 'u', 'i', '\0'};
  const std::vector<Case> cases = {
      {{}, {false, false}},
      {{"--ui"}, {true, false}},
      {{"--minimized"}, {false, true}},
      {{"--minimized", "--ui"}, {true, true}},
      {{"--ui", "--minimized"}, {true, true}},
      {{"--UI"}, {false, false}},
      {{"--ui=1"}, {false, false}},
      {{" --ui"}, {false, false}},
      {{"--ui "}, {false, false}},
      {{"-ui", "--min"}, {false, false}},
      {{"--Minimized"}, {false, false}},
      {{"--preview-onboarding", "--ui"}, {true, false}},
      {{not_utf8, "--minimized"}, {false, true}},
  };
  for (const auto& c : cases) {
    const RoleChoice got = choose_role(c.args);
    EXPECT_EQ(got, c.expected) << "first argument: " << (c.args.empty() ? "(none)" : c.args[0]);
  }
}
}  // namespace
