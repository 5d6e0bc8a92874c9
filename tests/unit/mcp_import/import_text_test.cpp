// Configuration text of other clients, as they write it, read against a PATH of fake
// executables.
#include "mcp_import/import_text.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/fixture_home.hpp"

namespace mcp_import {

// googletest finds this through the namespace of its argument, so it has to stay outside the
// unnamed namespace below.
void PrintTo(const McpImportEntry& e, std::ostream* os) {
  *os << e.id << " (" << e.name << ") " << e.summary();
}

namespace {

namespace fs = std::filesystem;

// The tests compare these texts whole, so a change of wording in the importer has to be repeated
// here.
const std::string kRemoteNote = "远程服务：添加后如果需要登录授权，列表里会提示，点「登录」即可";
const std::string kSse =
    "这是旧版 SSE 传输的服务，暂时不支持。如果服务商提供了 /mcp 端点，请改用那个";
const std::string kBadUrl = "缺少有效的 URL（要以 http:// 或 https:// 开头）";
const std::string kNoCommand = "缺少 command（启动命令）";
const std::string kPlainHttp = "这个地址是 http:// 开头，登录信息和内容会明文传输（不加密）";

// error() may not be read from a successful result. The fixed text matches none of the expected
// messages, so a case that wrongly succeeds fails with something readable.
std::string message_of(const ImportResult& result) {
  return result ? std::string("(entries)") : result.error();
}

class ImportText : public ::testing::Test {
 protected:
  // Replaces PATH with a folder of four fake tools, so the lookups do not depend on what the
  // machine has installed. The change affects the whole process until the destructor undoes it.
  ImportText() {
    const char* path = std::getenv("PATH");
    // getenv returns null when PATH is unset, and its pointer may become invalid once setenv runs,
    // so the value is copied first.
    old_path_ = path ? path : "";
    fs::create_directories(bin_);
    for (const char* tool : {"npx", "uvx", "docker", "srv"}) {
      std::ofstream(bin_ / tool) << "#!/bin/sh\n";
      ::chmod((bin_ / tool).c_str(), 0755);
    }
    ::setenv("PATH", bin_.c_str(), 1);
  }
  ~ImportText() override { ::setenv("PATH", old_path_.c_str(), 1); }

  std::string bin(const char* tool) const { return (bin_ / tool).string(); }

  // The entries of a text that must read.
  std::vector<McpImportEntry> read(const std::string& text) const {
    auto result = parse_import_text(text);
    // EXPECT and not ASSERT, since a fatal assertion can be used just in functions that return
    // void. A failed parse therefore goes on and returns an empty list.
    EXPECT_TRUE(result.has_value()) << text << "\n→ " << message_of(result);
    return result.value_or(std::vector<McpImportEntry>{});
  }

  test_support::FixtureHome home_;
  // Initialised from home_, which must stay declared before it.
  fs::path bin_ = home_.path() / "bin";
  std::string old_path_;
};

// Compares field by field, so that a failure names the field that differs. Fields a case leaves
// out are compared with their defaults, which means an unexpected warning or error fails the case
// as well. A field added to the entry type needs a line here, or these cases will not notice it.
void expect_entry(const McpImportEntry& got, const McpImportEntry& want, const std::string& text) {
  SCOPED_TRACE(text);
  EXPECT_EQ(got.id, want.id);
  EXPECT_EQ(got.name, want.name);
  EXPECT_EQ(got.executable, want.executable);
  EXPECT_EQ(got.command, want.command);
  EXPECT_EQ(got.args, want.args);
  EXPECT_EQ(got.env, want.env);
  EXPECT_EQ(got.warnings, want.warnings);
  EXPECT_EQ(got.cwd, want.cwd);
  EXPECT_EQ(got.error, want.error);
  EXPECT_EQ(got.remote, want.remote);
  EXPECT_EQ(got.enabled, want.enabled);
}

// These inputs fail as a whole and give no entries. Byte order marks and an empty code fence count
// as no text. A non-object member under "mcp" is not taken for a server, although under
// "mcpServers" it becomes an entry with an error. The nested arrays are balanced, 301 opening and
// 301 closing brackets, so what stops them is the depth limit and not the syntax.
TEST_F(ImportText, WholeTextMessages) {
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"  \n\t ", "请粘贴 MCP 配置（JSON）或启动命令"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF  ", "请粘贴 MCP 配置（JSON）或启动命令"},
      {"```json\n```", "请粘贴 MCP 配置（JSON）或启动命令"},
      {"```", "请粘贴 MCP 配置（JSON）或启动命令"},
      {R"({"foo": 1})",
       "没有找到 mcpServers（或 servers / context_servers / mcp），也不像单个服务配置"},
      {R"({"mcpServers": {}})", "没有找到 MCP 服务配置"},
      {R"([])", "没有找到 MCP 服务配置"},
      {R"({"mcp":{"bad":"npx"}})", "没有找到 MCP 服务配置"},
      {"npx \"my arg\" 'x", "引号没有闭合"},
      {"\\", "命令是空的"},
      {"claude mcp add docs", "claude mcp add 后面没有启动命令（应在 -- 之后）"},
      {"CLAUDE mcp add docs -e A=1 --scope user",
       "claude mcp add 后面没有启动命令（应在 -- 之后）"},
      {"[" + std::string(300, '[') + std::string(301, ']'), "JSON 格式不对：嵌套超过 256 层"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(message_of(parse_import_text(c.text)), c.message) << c.text;
  }
  // Just the prefix and the line number are checked here, which leaves the rest of the parser's
  // wording free to change.
  const auto broken = parse_import_text(R"({"mcpServers": {"a": }})");
  ASSERT_FALSE(broken.has_value());
  EXPECT_TRUE(broken.error().starts_with("JSON 格式不对：")) << broken.error();
  EXPECT_NE(broken.error().find("line 1"), std::string::npos) << broken.error();
}

TEST_F(ImportText, JsonConfigurationsOfTheClients) {
  const struct {
    std::string text;
    std::vector<McpImportEntry> entries;
  } cases[] = {
      // A fenced sample with a placeholder token.
      {"```json\n{\"mcpServers\":{\"github\":{\"command\":\"npx\",\"args\":[\"-y\",\"@"
       "modelcontextprotocol/"
       "server-github\"],\"env\":{\"GITHUB_PERSONAL_ACCESS_TOKEN\":\"<YOUR_TOKEN>\"}}}}\n```",
       {{.id = "github",
         .name = "github",
         .executable = bin("npx"),
         .command = "npx",
         .args = {"-y", "@modelcontextprotocol/server-github"},
         .env = {{"GITHUB_PERSONAL_ACCESS_TOKEN", ""}},
         .warnings =
             {"会一起导入环境变量 GITHUB_PERSONAL_ACCESS_TOKEN（值存在本机，不写进配置文件）",
              "GITHUB_PERSONAL_ACCESS_TOKEN 的值是占位符，导入后请点「编辑」填上真实值"}}}},
      // Comments and trailing commas, one of them before a comment; "//" inside a string stays.
      {"{\n // c\n \"mcpServers\": {\n  \"fs\": {\"command\": \"srv\", \"args\": [\"a//b\",],}, /* "
       "x */\n"
       " },\n} // end",
       {{.id = "fs", .name = "fs", .executable = bin("srv"), .command = "srv", .args = {"a//b"}}}},
      // An array: no name gives the position, a name is the key.
      {R"([{"command":"srv"},{"name":"web","url":"https://example.com/mcp"}])",
       {{.id = "server-1", .name = "server-1", .executable = bin("srv"), .command = "srv"},
        {.id = "web",
         .name = "web",
         .command = "https://example.com/mcp",
         .warnings = {kRemoteNote},
         .remote = RemoteAddress{"https://example.com/mcp", {}}}}},
      // A member that is not an object still shows, with its error.
      {R"({"mcpServers":{"bad":"npx"}})", {{.id = "bad", .name = "bad", .error = kNoCommand}}},
      // VS Code: "mcp" with "servers"; reserved and placeholder headers.
      {R"({"mcp":{"servers":{"docs":{"type":"http","url":" https://docs.example.com/mcp ","headers":{"Authorization":"Bearer ${input:token}","Content-Type":"application/json","mcp-SESSION-id":"1","X Team":"a","X-Team":"core"}}}}})",
       {{.id = "docs",
         .name = "docs",
         .command = "https://docs.example.com/mcp",
         .warnings =
             {"请求头 Content-Type、mcp-SESSION-id、X Team 的名字不合法或由程序自动设置，已忽略",
              "请求头 Authorization 的值是占位符，没有导入。需要的话导入后点「编辑」补上真实值",
              kRemoteNote},
         .remote = RemoteAddress{"https://docs.example.com/mcp", {{"X-Team", "core"}}}}}},
      // Zed: the command as an object with path, args and env.
      {R"({"context_servers":{"pg":{"command":{"path":"srv","args":["--db","x"],"env":{"PGPASS":"secret"}},"settings":{}}}})",
       {{.id = "pg",
         .name = "pg",
         .executable = bin("srv"),
         .command = "srv",
         .args = {"--db", "x"},
         .env = {{"PGPASS", "secret"}},
         .warnings = {"会一起导入环境变量 PGPASS（值存在本机，不写进配置文件）"}}}},
      // opencode: remote and local kinds, the command as an array, "environment".
      {R"({"mcp":{"ctx":{"type":"remote","url":"https://mcp.example.org/mcp","enabled":false},"fs":{"type":"local","command":["npx","-y","@modelcontextprotocol/server-filesystem"],"args":["/tmp"],"environment":{"DEBUG":"1"}}}})",
       {{.id = "ctx",
         .name = "ctx",
         .command = "https://mcp.example.org/mcp",
         .warnings = {kRemoteNote},
         .remote = RemoteAddress{"https://mcp.example.org/mcp", {}},
         .enabled = false},
        {.id = "fs",
         .name = "fs",
         .executable = bin("npx"),
         .command = "npx",
         .args = {"-y", "@modelcontextprotocol/server-filesystem", "/tmp"},
         .env = {{"DEBUG", "1"}},
         .warnings = {"会一起导入环境变量 DEBUG（值存在本机，不写进配置文件）"}}}},
      // A single server; a map of servers at the top without a container key.
      {R"({"command":"npx","args":["-y","pkg"]})",
       {{.id = "pkg",
         .name = "pkg",
         .executable = bin("npx"),
         .command = "npx",
         .args = {"-y", "pkg"}}}},
      {R"({"a":{"url":"http://127.0.0.1:3000/mcp"},"b":1})",
       {{.id = "a",
         .name = "a",
         .command = "http://127.0.0.1:3000/mcp",
         .warnings = {kRemoteNote},
         .remote = RemoteAddress{"http://127.0.0.1:3000/mcp", {}}}}},
  };
  for (const auto& c : cases) {
    const auto got = read(c.text);
    // Both lists are indexed together below, so a different size has to end the test here.
    ASSERT_EQ(got.size(), c.entries.size()) << c.text;
    for (std::size_t i = 0; i < got.size(); ++i) expect_entry(got[i], c.entries[i], c.text);
  }
}

// The text as a whole still reads; the problem is stored in the entry. An address counts as SSE
// when its last path segment is exactly "sse", with a trailing slash, query or fragment ignored,
// so "/ssex" is accepted. The scheme must be lower case. A declared type of http makes the address
// mandatory even when a command is given.
TEST_F(ImportText, WhatTheCoreCannotServeIsAnEntryError) {
  const struct {
    std::string server;
    std::optional<std::string> error;
    // True just for the one usable address in the table; entries refused for their address carry
    // no remote part.
    bool remote = false;
  } cases[] = {
      {R"({"type":"sse","url":"https://h.example.com/events"})", kSse},
      {R"({"url":"https://h.example.com/sse/?x=1"})", kSse},
      {R"({"url":"https://h.example.com/sse#top"})", kSse},
      {R"({"url":"https://h.example.com/ssex"})", std::nullopt, true},
      // The address is checked before the transport.
      {R"({"type":"sse","url":"ftp://x/mcp"})", kBadUrl},
      {R"({"url":"HTTP://X/mcp"})", kBadUrl},
      {R"({"type":"http","command":"srv"})", kBadUrl},
      // A command and an address without a kind is a command.
      {R"({"command":"srv","url":"https://x.example.com/mcp"})", std::nullopt},
      {R"({"command":"  "})", kNoCommand},
      {R"({"command":"npx -y pkg"})",
       "在 PATH 里找不到命令 npx -y pkg，请先安装它，或改用绝对路径"},
      {R"({"command":"./bin/srv"})", "./bin/srv 是相对路径，请改成绝对路径"},
      {R"({"command":"/nope/srv"})", "找不到文件 /nope/srv"},
  };
  for (const auto& c : cases) {
    const auto got = read(R"({"mcpServers":{"s":)" + c.server + "}}");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].error, c.error) << c.server;
    EXPECT_EQ(got[0].remote.has_value(), c.remote) << c.server;
  }
  // A JSON command is one program name and is not split at spaces. When the lookup fails, the
  // entry keeps the text as written in place of a resolved path.
  const auto missing = read(R"({"mcpServers":{"x":{"command":"npx -y pkg"}}})");
  EXPECT_EQ(missing[0].executable, "npx -y pkg");
}

TEST_F(ImportText, DroppedValuesAreReportedAsWarnings) {
  // Covers a placeholder value, three refused names, a null and a number in one environment.
  const auto env = read(
      R"({"mcpServers":{"e":{"command":"srv","env":{"API_KEY":"your-key","1BAD":"x","MY-VAR":"y","authorization":"z","EMPTY":null,"N":5}}}})");
  // Null becomes an empty value and 5 becomes "5". The placeholder is emptied but its name is
  // kept, so the user can fill in the value later.
  EXPECT_EQ(env[0].env, (NamedValues{{"API_KEY", ""}, {"EMPTY", ""}, {"N", "5"}}));
  // Names are grouped into one warning per kind, in input order. EMPTY counts as a placeholder
  // because its value is empty.
  EXPECT_EQ(env[0].warnings,
            (std::vector<std::string>{
                "会一起导入环境变量 API_KEY、EMPTY、N（值存在本机，不写进配置文件）",
                "API_KEY、EMPTY 的值是占位符，导入后请点「编辑」填上真实值",
                "环境变量 1BAD、MY-VAR、authorization 的名字不合法，已忽略"}));

  const auto args = read(
      R"({"mcpServers":{"p":{"command":"srv","args":["--root","${workspaceFolder}",8080,null],"cwd":"./proj","workingDirectory":"/abs"}}})");
  // Arguments are kept even when they look like placeholders, since dropping one would shift the
  // meaning of the others. Numbers and null turn into their JSON text.
  EXPECT_EQ(args[0].args,
            (std::vector<std::string>{"--root", "${workspaceFolder}", "8080", "null"}));
  // The relative "cwd" is refused, and "workingDirectory" does not step in for it although it is
  // absolute.
  EXPECT_EQ(args[0].cwd, std::nullopt);
  EXPECT_EQ(args[0].warnings, (std::vector<std::string>{"工作目录不是绝对路径，已忽略",
                                                        "参数里有 ${…} 变量占位符，不会被替换"}));
  // Here "cwd" is a number and not a string, so it is passed over and the next spelling supplies
  // the folder.
  const auto cwd =
      read(R"({"mcpServers":{"p":{"command":"srv","cwd":1,"working_directory":"/w"}}})");
  EXPECT_EQ(cwd[0].cwd, "/w");

  const auto http = read(
      R"({"mcpServers":{"h":{"url":"http://10.0.0.5:8080/mcp","headers":{"X-Key":null,"X-Empty":""}}}})");
  // Unlike in the environment, a null header value becomes the text "null" and is sent, while an
  // empty one is dropped with a warning.
  EXPECT_EQ(http[0].remote->headers, (NamedValues{{"X-Key", "null"}}));
  // The address is plain http on a host other than the local machine, so the warning about
  // unencrypted traffic appears, before the general remote note.
  EXPECT_EQ(http[0].warnings,
            (std::vector<std::string>{
                "请求头 X-Empty 的值是占位符，没有导入。需要的话导入后点「编辑」补上真实值",
                kPlainHttp, kRemoteNote}));
}

TEST_F(ImportText, EnabledFlagsNamesAndIds) {
  // In "a" the two flags contradict each other and "disabled" wins. In "b" the value is the string
  // "false" and not a boolean, so it is ignored and the server stays enabled. "isActive" is a
  // further accepted spelling.
  const auto flags = read(
      R"({"mcpServers":{"a":{"command":"srv","disabled":true,"enabled":true},"b":{"command":"srv","enabled":"false"},"c":{"command":"srv","isActive":false}}})");
  EXPECT_FALSE(flags[0].enabled);
  EXPECT_TRUE(flags[1].enabled);
  EXPECT_FALSE(flags[2].enabled);

  const auto cased =
      read(R"({"mcpServers":{"GitHub":{"command":"srv"},"github":{"command":"srv"}}})");
  // Ids are lower-cased, which makes the two keys collide, and the later one gets a number. The
  // display name keeps its capitals.
  EXPECT_EQ(cased[0].id, "github");
  EXPECT_EQ(cased[1].id, "github-2");
  EXPECT_EQ(cased[0].name, "GitHub");

  const auto long_key = read(R"({"mcpServers":{")" + std::string(100, 'a') +
                             R"(":{"command":"srv","name":")" + std::string(200, 'b') + R"("}}})");
  // The id comes from the key and is cut from 100 to 64 characters; the name comes from "name" and
  // is cut from 200 to 128.
  EXPECT_EQ(long_key[0].id, std::string(64, 'a'));
  EXPECT_EQ(long_key[0].name, std::string(128, 'b'));
  // Names lose control characters and keep whole characters.
  std::string wide;
  for (int i = 0; i < 50; ++i) wide += "中";
  const auto cut =
      read(R"({"mcpServers":{"w":{"command":"srv","name":" \u0007x)" + wide + R"("}}})");
  // The limit of 128 counts bytes, and the repeated character takes three in UTF-8. After "x", 42
  // of them fill 1 + 126 = 127 bytes; a 43rd would need 130, so it is left out whole. The leading
  // blank and the control character are gone before the cut.
  EXPECT_EQ(cut[0].name, "x" + wide.substr(0, 42 * 3));
  const auto chinese =
      read(R"([{"name":"文件\u0001系统","command":"npx","args":["-y","@x/fs-server@1"]}])");
  // The name has no characters an id can use, so the id is taken from the package argument without
  // its scope "@x/" and its version "@1".
  EXPECT_EQ(chinese[0].id, "fs-server");
  EXPECT_EQ(chinese[0].name, "文件系统");
}

// An id that an entry gets from its own name is reserved before numbers are given out. Otherwise
// the second "fs" would take "fs-2" and push aside the entry really called that, so the result
// would depend on the order of the list.
TEST_F(ImportText, RepeatedIdsBecomeUnique) {
  const auto three = read(
      R"([{"name":"fs","command":"srv"},{"name":"fs","command":"srv"},{"name":"fs-2","command":"srv"}])");
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[0].id, "fs");
  EXPECT_EQ(three[1].id, "fs-3");
  EXPECT_EQ(three[2].id, "fs-2");
  const auto four = read(
      R"([{"name":"fs","command":"srv"},{"name":"fs","command":"srv"},{"name":"fs-2","command":"srv"},{"name":"fs-3","command":"srv"}])");
  std::vector<std::string> four_ids;
  for (const auto& e : four) four_ids.push_back(e.id);
  // With "fs-2" and "fs-3" both spoken for by later entries, the repeated "fs" moves on to 4.
  EXPECT_EQ(four_ids, (std::vector<std::string>{"fs", "fs-4", "fs-2", "fs-3"}));
  const auto same = read(
      R"([{"name":"fs","command":"srv"},{"name":"FS","command":"srv"},{"name":"f s","command":"srv"},{"name":"fs","command":"srv"}])");
  std::vector<std::string> ids;
  for (const auto& e : same) ids.push_back(e.id);
  // "FS" collides after lower-casing, while the blank in "f s" becomes a hyphen and makes a
  // different id. The last "fs" then finds 2 in use and gets 3.
  EXPECT_EQ(ids, (std::vector<std::string>{"fs", "fs-2", "f-s", "fs-3"}));
  const std::string a64(64, 'a');
  const auto longest = read("[{\"name\":\"" + a64 + "\",\"command\":\"srv\"},{\"name\":\"" + a64 +
                            "x\",\"command\":\"srv\"}]");
  // The second name is cut to the same 64 letters. To make room for "-2" the base shrinks to 62,
  // so the numbered id still has 64 characters.
  EXPECT_EQ(longest[1].id, std::string(62, 'a') + "-2");
}

TEST_F(ImportText, CommandLines) {
  // Splitting follows shell habits: quotes group, adjacent pieces join, so x"y z"w is "xy zw", and
  // '' is an argument of its own. A backslash escapes a space or a line end but stays before a
  // letter, which keeps C:\dir intact, and a lone one at the end is dropped. For "claude mcp add"
  // the options are read instead of run: an empty word before the name is skipped, the last of two
  // equal headers wins, and a header without a colon is ignored.
  const struct {
    std::string text;
    McpImportEntry entry;
  } cases[] = {
      {"npx -y @modelcontextprotocol/server-github",
       {.id = "server-github",
        .name = "server-github",
        .executable = bin("npx"),
        .command = "npx",
        .args = {"-y", "@modelcontextprotocol/server-github"}}},
      // A command copied from a README over several lines, with a quoted argument.
      {"npx -y \\\r\n  @modelcontextprotocol/server-filesystem \\\n\n  \"/Users/me/My Documents\"",
       {.id = "server-filesystem",
        .name = "server-filesystem",
        .executable = bin("npx"),
        .command = "npx",
        .args = {"-y", "@modelcontextprotocol/server-filesystem", "/Users/me/My Documents"}}},
      {"srv a\\ b '' x\"y z\"w 'it\"s' C:\\dir \\",
       {.id = "srv",
        .name = "srv",
        .executable = bin("srv"),
        .command = "srv",
        .args = {"a b", "", "xy zw", "it\"s", "C:\\dir"}}},
      {"claude mcp add --transport http docs https://docs.example.com/mcp",
       {.id = "docs",
        .name = "docs",
        .command = "https://docs.example.com/mcp",
        .warnings = {kRemoteNote},
        .remote = RemoteAddress{"https://docs.example.com/mcp", {}}}},
      {"claude mcp add -s user api https://api.example.com/mcp -H \"X-Api-Key: k1\" --header "
       "'X-Api-Key: k2' -H broken",
       {.id = "api",
        .name = "api",
        .command = "https://api.example.com/mcp",
        .warnings = {kRemoteNote},
        .remote = RemoteAddress{"https://api.example.com/mcp", {{"X-Api-Key", "k2"}}}}},
      {"claude mcp add my-fs -e ROOT=/data -e EMPTY -- npx -y "
       "@modelcontextprotocol/server-filesystem /data",
       {.id = "my-fs",
        .name = "my-fs",
        .executable = bin("npx"),
        .command = "npx",
        .args = {"-y", "@modelcontextprotocol/server-filesystem", "/data"},
        .env = {{"ROOT", "/data"}, {"EMPTY", ""}},
        .warnings = {"会一起导入环境变量 ROOT、EMPTY（值存在本机，不写进配置文件）",
                     "EMPTY 的值是占位符，导入后请点「编辑」填上真实值"}}},
      {"claude mcp add '' time uvx mcp-server-time --local-timezone=UTC",
       {.id = "time",
        .name = "time",
        .executable = bin("uvx"),
        .command = "uvx",
        .args = {"mcp-server-time", "--local-timezone=UTC"}}},
      {"https://mcp.example.com:8443/mcp",
       {.id = "mcp.example.com",
        .name = "mcp.example.com",
        .command = "https://mcp.example.com:8443/mcp",
        .warnings = {kRemoteNote},
        .remote = RemoteAddress{"https://mcp.example.com:8443/mcp", {}}}},
      // The user part of an address may be a token: neither id nor name shows it.
      {"https://tok_123@mcp.example.com/mcp",
       {.id = "mcp.example.com",
        .name = "mcp.example.com",
        .command = "https://tok_123@mcp.example.com/mcp",
        .warnings = {kRemoteNote},
        .remote = RemoteAddress{"https://tok_123@mcp.example.com/mcp", {}}}},
      {"docker run -i --rm mcp/fetch",
       {.id = "fetch",
        .name = "fetch",
        .executable = bin("docker"),
        .command = "docker",
        .args = {"run", "-i", "--rm", "mcp/fetch"}}},
      {"uvx mcp-server-fetch@latest",
       {.id = "mcp-server-fetch",
        .name = "mcp-server-fetch",
        .executable = bin("uvx"),
        .command = "uvx",
        .args = {"mcp-server-fetch@latest"}}},
  };
  // A command line describes one server, so a single entry is expected from each text.
  for (const auto& c : cases) {
    const auto got = read(c.text);
    ASSERT_EQ(got.size(), 1u) << c.text;
    expect_entry(got[0], c.entry, c.text);
  }
  // An id cannot hold brackets or colons, so "[::1]" leaves "1"; the name keeps the host as
  // written, without the port.
  const auto ipv6 = read("http://[::1]:8080/mcp");
  EXPECT_EQ(ipv6[0].id, "1");
  EXPECT_EQ(ipv6[0].name, "[::1]");
}

TEST_F(ImportText, SummaryIsTheAddressOrTheCommandLine) {
  // The summary is rebuilt from the split arguments with single spaces, so extra blanks in the
  // input disappear.
  EXPECT_EQ(read("srv  a   b")[0].summary(), "srv a b");
  EXPECT_EQ(read("srv")[0].summary(), "srv");
  EXPECT_EQ(read("https://h.example.com/mcp")[0].summary(), "https://h.example.com/mcp");
  // The address is refused as a server, yet the summary still shows it, so the user can see which
  // entry the error belongs to.
  EXPECT_EQ(read(R"({"s":{"url":"ftp://h/mcp"}})")[0].summary(), "ftp://h/mcp");
}

}  // namespace
}  // namespace mcp_import
