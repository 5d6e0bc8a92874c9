/*
 * Finds the server objects in a JSON configuration of varying outer shape and passes them to
 * parse_import_server with the name they stood under. One pass over the text drops comments and
 * trailing commas before it is parsed. A top-level array is then read element by element, while
 * read_object tries the known object shapes from the most explicit to the loosest.
 */
#include "mcp_import/json_config.hpp"

#include <array>

#include "api/json_read.hpp"
#include "base/unicode.hpp"
#include "mcp_import/import_server.hpp"

namespace mcp_import {
namespace {

using api::Json;

constexpr std::array<const char*, 4> kServerKeys = {"command", "url", "serverUrl", "httpUrl"};

// The end of the comment that starts at `pos`, or `pos` when none starts there.
std::size_t skip_comment(std::string_view text, std::size_t pos) {
  if (text.substr(pos, 2) == "/*") {
    const std::size_t end = text.find("*/", pos + 2);
    return end == std::string_view::npos ? text.size() : end + 2;
  }
  if (text.substr(pos, 2) == "//") {
    const std::size_t end = text.find('\n', pos + 2);
    // The newline itself is not part of the comment.
    return end == std::string_view::npos ? text.size() : end;
  }
  return pos;
}

// Whether the next character after white space and comments closes an array or object.
bool closes_next(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    if (const std::size_t after = skip_comment(text, pos); after != pos) {
      pos = after;
      continue;
    }
    std::size_t next = pos;
    if (!text::is_white_space(text::next_char(text, next))) {
      return text[pos] == '}' || text[pos] == ']';
    }
    pos = next;
  }
  return false;
}

bool looks_like_server(const Json& value) {
  if (!value.is_object()) return false;
  for (const char* key : kServerKeys) {
    if (value.contains(key)) return true;
  }
  return false;
}

// With objects_only false, a member that is not an object still gives an entry, which then carries
// the error for a missing command. True skips such members, for maps where plain settings may sit
// beside the servers.
void read_members(const Json& map, bool objects_only, std::vector<McpImportEntry>& out) {
  for (const auto& [key, value] : map.items()) {
    if (!objects_only || value.is_object()) out.push_back(parse_import_server(key, value));
  }
}

// The name an array element stands under: its "name" text, else (without a "name") its "id"
// text, else its position.
std::string element_key(const Json& element, std::size_t position) {
  if (element.is_object()) {
    const auto name = element.find("name");
    if (name != element.end() && name->is_string()) return name->get<std::string>();
    const auto id = element.find("id");
    if (name == element.end() && id != element.end() && id->is_string()) {
      return id->get<std::string>();
    }
  }
  return "server-" + std::to_string(position);
}

ImportResult read_object(const Json& config) {
  std::vector<McpImportEntry> out;
  const Json* container = nullptr;
  for (const char* key : {"mcpServers", "mcp_servers", "servers", "context_servers"}) {
    const auto found = config.find(key);
    if (found != config.end() && found->is_object()) {
      container = &*found;
      break;
    }
  }
  const auto mcp = config.find("mcp");
  // The first shape that fits decides, and the later ones are not tried. An empty container still
  // fits, so it yields no entries and read_json_config reports that none were found.
  if (container) {
    read_members(*container, false, out);
  } else if (mcp != config.end() && mcp->is_object()) {
    const auto servers = mcp->find("servers");
    // "mcp" may hold its servers under "servers" or directly as its own members.
    read_members(servers != mcp->end() && servers->is_object() ? *servers : *mcp, true, out);
  } else if (looks_like_server(config)) {
    const auto name = config.find("name");
    const bool named = name != config.end() && name->is_string();
    out.push_back(parse_import_server(named ? name->get<std::string>() : "", config));
  } else {
    bool any = false;
    // One server-like member is enough to treat the whole object as a map of servers; read_members
    // then takes its other object members too, even those without a command or address.
    for (const auto& [key, value] : config.items()) any = any || looks_like_server(value);
    if (!any)
      return std::unexpected(
          "没有找到 mcpServers（或 servers / context_servers / mcp），也不像单个服务配置");
    read_members(config, true, out);
  }
  return out;
}

}  // namespace

std::string without_comments_and_trailing_commas(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool in_string = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const char c = text[pos];
    if (in_string) {
      out += c;
      // The escaped character is copied together with its backslash, so \" does not end the
      // string. The "//" of a quoted URL survives because comments are looked for only outside
      // strings.
      if (c == '\\' && pos + 1 < text.size()) {
        out += text[pos + 1];
        pos += 2;
        continue;
      }
      in_string = c != '"';
      ++pos;
      continue;
    }
    if (const std::size_t after = skip_comment(text, pos); after != pos) {
      pos = after;
      continue;
    }
    if (c == ',' && closes_next(text, pos + 1)) {
      ++pos;
      continue;
    }
    in_string = c == '"';
    out += c;
    ++pos;
  }
  return out;
}

ImportResult read_json_config(std::string_view text) {
  auto config = api::read_json(without_comments_and_trailing_commas(text));
  if (!config) return std::unexpected("JSON 格式不对：" + config.error());
  std::vector<McpImportEntry> out;
  if (config->is_array()) {
    std::size_t position = 0;
    for (const Json& element : *config) {
      // Counting starts at 1, so a first element without a name or id becomes "server-1".
      out.push_back(parse_import_server(element_key(element, ++position), element));
    }
  } else if (config->is_object()) {
    auto servers = read_object(*config);
    if (!servers) return servers;
    out = std::move(*servers);
  } else {
    return std::unexpected("顶层应该是对象");
  }
  if (out.empty()) return std::unexpected("没有找到 MCP 服务配置");
  return out;
}

}  // namespace mcp_import
