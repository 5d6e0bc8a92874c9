/*
 * Pins down which names an import accepts for environment variables and for HTTP headers, the two
 * kinds having different character sets.
 */
#include "mcp_import/field_names.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Length 128 passes and 129 fails. The LUMAPORT_ prefix is refused in upper and lower case but
// needs its underscore, whereas Authorization is refused as a whole name, so AUTHORIZATION_2
// passes.
TEST(FieldNames, VariableNames) {
  const struct {
    std::string name;
    bool valid;
  } cases[] = {
      {"GITHUB_TOKEN", true},
      {"_private", true},
      {"a1", true},
      {std::string(128, 'A'), true},
      {"", false},
      {std::string(129, 'A'), false},
      {"1TOKEN", false},
      {"MY-TOKEN", false},
      {"MY TOKEN", false},
      {"令牌", false},
      {"LUMAPORT_HOME", false},
      {"lumaport_x", false},
      {"LUMAPORT", true},
      {"Authorization", false},
      {"AUTHORIZATION_2", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mcp_import::is_valid_field_name(c.name), c.valid) << c.name;
  }
}

TEST(FieldNames, HeaderNamesAreHttpTokens) {
  EXPECT_TRUE(mcp_import::is_valid_header_name("X-API-Key"));
  EXPECT_TRUE(mcp_import::is_valid_header_name("!#$%&'*+-.^_`|~09az"));
  for (const std::string bad : {"", "X Key", "X:Key", "键", "X\"", "X(", "X\t"}) {
    EXPECT_FALSE(mcp_import::is_valid_header_name(bad)) << bad;
  }
}

}  // namespace
