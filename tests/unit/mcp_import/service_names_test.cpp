/*
 * Checks how server ids are derived from display names and start commands, and how imported field
 * values are classified and split. The table loops call one function per row and print the input
 * on failure, so a broken row can be found without a debugger.
 */
#include "mcp_import/service_names.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mcp_import/field_values.hpp"

namespace mcp_import {
namespace {

// Runs of separators collapse to one dash and the ends are trimmed, while inner dots and
// underscores stay. A name with no usable character gives an empty id, and 70 characters are cut
// to 64.
TEST(ServiceNames, IdFromName) {
  const struct {
    std::string name;
    std::string id;
  } cases[] = {
      {"GitHub Server", "github-server"},
      {"@scope/pkg", "scope-pkg"},
      {"  a -- b //c\\\\d@e:f  ", "a-b-c-d-e-f"},
      {"..-my.server_1-..", "my.server_1"},
      {"文件系统", ""},
      {"文件 fs", "fs"},
      {"a\u3000b", "a-b"},
      {std::string(70, 'x'), std::string(64, 'x')},
  };
  for (const auto& c : cases) EXPECT_EQ(server_id_from_name(c.name), c.id) << c.name;
}

// Unlike a plain name, a command falls back to "server" when nothing usable is left. Subcommands
// and flags are passed over: docker with run, -i, --rm and mcp/fetch gives "fetch".
TEST(ServiceNames, IdFromCommand) {
  const struct {
    std::string command;
    std::vector<std::string> args;
    std::string id;
  } cases[] = {
      {"npx", {"-y", "@modelcontextprotocol/server-github"}, "server-github"},
      {"uvx", {"mcp-server-fetch@latest"}, "mcp-server-fetch"},
      {"docker", {"run", "-i", "--rm", "mcp/fetch"}, "fetch"},
      {"/opt/tools/my-server", {}, "my-server"},
      {"/usr/bin/Python3", {"-m", "exec", "tool.py"}, "tool.py"},
      {"NPX", {"-y"}, "npx"},
      {"npx", {"@scope"}, "scope"},
      {"npx", {"-y", ""}, "server"},
      {"npx", {"pkg/"}, "server"},
      {"", {}, "server"},
      {"/opt/文件", {}, "server"},
      {"srv", {"--flag"}, "srv"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(server_name_from_command(c.command, c.args), c.id) << c.command;
  }
}

TEST(FieldValues, Placeholders) {
  for (const char* value :
       {"", "  ", "${TOKEN}", "Bearer ${input:t}", "<token>", "YOUR_KEY", "sk-xxx", "changeme",
        "Change-Me", "replace this", "example.com", "placeholder", "TODO", "填写令牌", "a<b"}) {
    EXPECT_TRUE(looks_like_placeholder(value)) << value;
  }
  // A dollar sign without braces is an ordinary value, although a single < is enough for a
  // placeholder above.
  for (const char* value : {"secret", "Bearer abc123", "null", "1", "$TOKEN", "你的令牌"}) {
    EXPECT_FALSE(looks_like_placeholder(value)) << value;
  }
}

TEST(FieldValues, HeaderLines) {
  // The first colon splits, so the one in a:b stays in the value.
  EXPECT_EQ(split_header_line(" Authorization :  Bearer a:b "),
            (std::pair<std::string, std::string>{"Authorization", "Bearer a:b"}));
  EXPECT_EQ(split_header_line("X:"), (std::pair<std::string, std::string>{"X", ""}));
  EXPECT_EQ(split_header_line("no colon"), std::nullopt);
}

}  // namespace
}  // namespace mcp_import
