#pragma once

#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mcp_import {

using NamedValues = std::vector<std::pair<std::string, std::string>>;

struct RemoteAddress {
  std::string url{};
  // Kept request headers, in the order of the source.
  NamedValues headers{};
  bool operator==(const RemoteAddress&) const = default;
};

// One MCP server read from configuration text of another client.
struct McpImportEntry {
  // 1 to 64 of "a"-"z", "0"-"9", ".", "_" and "-"; unique within one parse.
  std::string id{};
  // Printable, trimmed, at most 128 bytes.
  std::string name{};
  // The absolute path found for the command; the command as written when none was found; empty
  // for a remote address.
  std::string executable{};
  // The command as written, or the trimmed address.
  std::string command{};
  std::vector<std::string> args{};
  // A placeholder value arrives empty.
  NamedValues env{};
  std::vector<std::string> warnings{};
  // Absolute only.
  std::optional<std::string> cwd{};
  // Set when the entry cannot be imported.
  std::optional<std::string> error{};
  // Set only for a usable remote address.
  std::optional<RemoteAddress> remote{};
  bool enabled = true;

  // The row's one line: the address, or the command and its arguments.
  std::string summary() const;
  bool operator==(const McpImportEntry&) const = default;
};

// The servers of a text (never none), or the one message saying why the text cannot be read.
using ImportResult = std::expected<std::vector<McpImportEntry>, std::string>;

}  // namespace mcp_import
