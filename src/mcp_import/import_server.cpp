/*
 * Turns one server object into an entry, folding several spellings of the same setting into one
 * shape. read_source first collects the command, arguments, environment and folder without judging
 * them; parse_import_server then fills the fields common to both kinds and hands over to either
 * read_remote or read_local. Problems do not stop the parse: a hard one sets the entry's error, a
 * droppable one adds a warning, and the entry is returned either way. Source and the lookup
 * helpers hold pointers into the JSON, so that object has to outlive them.
 */
#include "mcp_import/import_server.hpp"

#include <algorithm>
#include <array>

#include "base/char_filters.hpp"
#include "base/unicode.hpp"
#include "mcp_import/field_names.hpp"
#include "mcp_import/field_values.hpp"
#include "mcp_import/find_on_path.hpp"
#include "mcp_import/service_names.hpp"
#include "text/joined.hpp"

namespace mcp_import {
namespace {

using api::Json;

constexpr std::array<std::string_view, 6> kRemoteKinds = {
    "http", "remote", "streamablehttp", "streamable-http", "streamable_http", "sse"};
// Compared with the lower-cased header name, so an entry has to be lower case to match.
constexpr std::array<std::string_view, 15> kReservedHeaders = {"host",
                                                               "accept",
                                                               "expect",
                                                               "te",
                                                               "upgrade",
                                                               "trailer",
                                                               "content-type",
                                                               "content-length",
                                                               "transfer-encoding",
                                                               "connection",
                                                               "keep-alive",
                                                               "proxy-connection",
                                                               "proxy-authorization",
                                                               "mcp-session-id",
                                                               "mcp-protocol-version"};
// In order of preference: read_remote takes the first key that holds a text.
constexpr std::array<const char*, 3> kAddressKeys = {"url", "serverUrl", "httpUrl"};

const Json* member(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// Null both for a missing key and for a value that is not a text, so callers can fall through to
// their next choice.
const std::string* text_member(const Json& object, const char* key) {
  const Json* value = member(object, key);
  return value && value->is_string() ? value->get_ptr<const std::string*>() : nullptr;
}

// A text as it is; any other value as its compact JSON.
std::string value_text(const Json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// Keeps elements that are not texts: an argument written as 8080 becomes "8080". Null or a
// non-array gives an empty list.
std::vector<std::string> texts_of(const Json* array) {
  std::vector<std::string> out;
  if (!array || !array->is_array()) return out;
  for (const Json& element : *array) out.push_back(value_text(element));
  return out;
}

std::string joined_names(const std::vector<std::string>& names) {
  return text::joined(names, "、");
}

// A missing key or a non-boolean, such as "false" in quotes, does not count, so this is not the
// negation of is_true.
bool is_false(const Json& object, const char* key) {
  const Json* value = member(object, key);
  return value && value->is_boolean() && !value->get<bool>();
}

bool is_true(const Json& object, const char* key) {
  const Json* value = member(object, key);
  return value && value->is_boolean() && value->get<bool>();
}

// What the server object says, before deciding between a command and an address.
struct Source {
  std::string kind;
  std::string command;
  std::vector<std::string> args;
  // Points into the server's JSON; null when no environment object was given.
  const Json* env = nullptr;
  std::optional<std::string> cwd;
};

Source read_source(const Json& server) {
  Source s;
  // "type" wins when it is a text; "transport" is read only otherwise.
  for (const char* key : {"type", "transport"}) {
    if (const std::string* kind = text_member(server, key)) {
      s.kind = text::ascii_lower(*kind);
      break;
    }
  }
  s.args = texts_of(member(server, "args"));
  const Json* env = member(server, "env");
  if (!env) env = member(server, "environment");
  if (env && env->is_object()) s.env = env;

  const Json* command = member(server, "command");
  if (command && command->is_string()) {
    s.command = command->get<std::string>();
  } else if (command && command->is_array()) {
    std::vector<std::string> words = texts_of(command);
    if (!words.empty()) {
      s.command = words.front();
      // The words after the first go before those of "args": command ["npx", "-y"] with args
      // ["pkg"] gives npx with the arguments -y pkg.
      s.args.insert(s.args.begin(), words.begin() + 1, words.end());
    }
  } else if (command && command->is_object()) {
    // A client that nests the launch details in "command".
    if (command->contains("args")) s.args = texts_of(member(*command, "args"));
    // The server's own environment wins over the nested one, whereas nested "args" replace the
    // outer list.
    if (!s.env) {
      const Json* nested = member(*command, "env");
      if (nested && nested->is_object()) s.env = nested;
    }
    const Json* path = member(*command, "path");
    if (!path) path = member(*command, "command");
    if (path && path->is_string()) s.command = path->get<std::string>();
  }

  for (const char* key : {"cwd", "workingDirectory", "working_directory"}) {
    if (const std::string* cwd = text_member(server, key)) {
      // An empty text still ends the search, leaving the folder unset.
      if (!cwd->empty()) s.cwd = *cwd;
      break;
    }
  }
  return s;
}

// A non-empty key keeps "name" from being consulted, and a blank "name" counts as absent. When
// neither gives an id, the command and its arguments supply it.
std::string entry_id(std::string_view key, const Json& server, const Source& s) {
  std::string id;
  if (!key.empty()) {
    id = server_id_from_name(key);
  } else if (const std::string* name = text_member(server, "name");
             name && !text::trim_white_space(*name).empty()) {
    id = server_id_from_name(*name);
  }
  return id.empty() ? server_name_from_command(s.command, s.args) : id;
}

// The preference is the reverse of entry_id's: here the "name" text beats the key. Under the key
// "fs" with the name "Files", the id is made from "fs" but the name shown is "Files".
std::string entry_name(std::string_view key, const Json& server, const std::string& id) {
  std::string name = id;
  if (const std::string* given = text_member(server, "name");
      given && !text::trim_white_space(*given).empty()) {
    name = *given;
  } else if (!key.empty()) {
    name = key;
  }
  return text::take_bytes(text::trim_white_space(text::keep_printable(name)), kMaxNameBytes);
}

bool is_reserved_header(const std::string& name) {
  return std::ranges::find(kReservedHeaders, text::ascii_lower(name)) != kReservedHeaders.end();
}

// Narrower than the HTTP token set: only letters, digits, "-" and "_" pass, so "X.Key" is refused.
bool is_importable_header_name(const std::string& name) {
  return !name.empty() && !is_reserved_header(name) && std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
  });
}

bool is_old_sse_address(const std::string& url, const std::string& kind) {
  std::string path = url.substr(0, url.find_first_of("?#"));
  while (path.ends_with('/')) path.pop_back();
  return path.ends_with("/sse") || kind == "sse";
}

// entry.remote is set only at the end, so both early returns leave it unset alongside their error.
void read_remote(McpImportEntry& entry, const Json& server, const Source& s) {
  for (const char* key : kAddressKeys) {
    if (const std::string* url = text_member(server, key)) {
      entry.command = std::string(text::trim_white_space(*url));
      break;
    }
  }
  const std::string& url = entry.command;
  if (!url.starts_with("http://") && !url.starts_with("https://")) {
    entry.error = "缺少有效的 URL（要以 http:// 或 https:// 开头）";
    return;
  }
  if (is_old_sse_address(url, s.kind)) {
    entry.error = "这是旧版 SSE 传输的服务，暂时不支持。如果服务商提供了 /mcp 端点，请改用那个";
    return;
  }
  RemoteAddress remote{url, {}};
  std::vector<std::string> invalid;
  std::vector<std::string> placeholders;
  if (const Json* headers = member(server, "headers"); headers && headers->is_object()) {
    for (const auto& [name, value] : headers->items()) {
      const std::string text = value_text(value);
      // The name is tested before the value, so a header lands in exactly one of the three lists.
      if (!is_importable_header_name(name)) {
        invalid.push_back(name);
      } else if (looks_like_placeholder(text)) {
        placeholders.push_back(name);
      } else {
        remote.headers.emplace_back(name, text);
      }
    }
  }
  if (!invalid.empty()) {
    entry.warnings.push_back("请求头 " + joined_names(invalid) +
                             " 的名字不合法或由程序自动设置，已忽略");
  }
  if (!placeholders.empty()) {
    entry.warnings.push_back("请求头 " + joined_names(placeholders) +
                             " 的值是占位符，没有导入。需要的话导入后点「编辑」补上真实值");
  }
  if (url.starts_with("http://") && url.find("//127.0.0.1") == std::string::npos &&
      url.find("//localhost") == std::string::npos) {
    entry.warnings.push_back("这个地址是 http:// 开头，登录信息和内容会明文传输（不加密）");
  }
  entry.warnings.push_back("远程服务：添加后如果需要登录授权，列表里会提示，点「登录」即可");
  entry.remote = std::move(remote);
}

void read_local(McpImportEntry& entry, const Source& s, const std::vector<std::string>& bad_env) {
  entry.command = s.command;
  entry.args = s.args;
  if (text::trim_white_space(s.command).empty()) {
    entry.error = "缺少 command（启动命令）";
    return;
  }
  // A command that is not found does not end the method: the error is set, the command stays as
  // written, and the folder and environment are still processed with their warnings.
  if (auto found = find_on_path(s.command)) {
    entry.executable = std::move(*found);
  } else {
    entry.error = std::move(found.error());
    entry.executable = s.command;
  }
  if (s.cwd && !s.cwd->starts_with('/')) {
    entry.warnings.push_back("工作目录不是绝对路径，已忽略");
  } else {
    entry.cwd = s.cwd;
  }
  if (!entry.env.empty()) {
    std::vector<std::string> names;
    std::vector<std::string> placeholders;
    for (auto& [name, value] : entry.env) {
      names.push_back(name);
      if (looks_like_placeholder(value)) {
        placeholders.push_back(name);
        // Cleared so that sample text is not imported as a real value; the name stays in the
        // environment for the user to fill in.
        value.clear();
      }
    }
    entry.warnings.push_back("会一起导入环境变量 " + joined_names(names) +
                             "（值存在本机，不写进配置文件）");
    if (!placeholders.empty()) {
      entry.warnings.push_back(joined_names(placeholders) +
                               " 的值是占位符，导入后请点「编辑」填上真实值");
    }
  }
  if (!bad_env.empty()) {
    entry.warnings.push_back("环境变量 " + joined_names(bad_env) + " 的名字不合法，已忽略");
  }
  if (std::ranges::any_of(s.args, [](const std::string& a) { return a.contains("${"); })) {
    entry.warnings.push_back("参数里有 ${…} 变量占位符，不会被替换");
  }
}

}  // namespace

McpImportEntry parse_import_server(std::string_view key, const Json& value) {
  static const Json kEmpty = Json::object();
  const Json& server = value.is_object() ? value : kEmpty;
  const Source s = read_source(server);

  McpImportEntry entry;
  std::vector<std::string> bad_env;
  if (s.env) {
    for (const auto& [name, v] : s.env->items()) {
      if (!is_valid_field_name(name)) {
        bad_env.push_back(name);
      } else {
        // A null becomes an empty value, which read_local then reports as a placeholder; other
        // non-texts become their JSON, as true becomes "true".
        entry.env.emplace_back(name, v.is_null() ? std::string() : value_text(v));
      }
    }
  }
  // Any one of the three switches can turn the entry off; with none of them present it is enabled.
  entry.enabled =
      !is_true(server, "disabled") && !is_false(server, "enabled") && !is_false(server, "isActive");
  // The id has to come first because entry_name falls back to it.
  entry.id = entry_id(key, server, s);
  entry.name = entry_name(key, server, entry.id);

  const bool has_address = std::ranges::any_of(
      kAddressKeys, [&](const char* k) { return text_member(server, k) != nullptr; });
  const bool remote_kind = std::ranges::find(kRemoteKinds, s.kind) != kRemoteKinds.end();
  if (remote_kind || (has_address && s.command.empty())) {
    read_remote(entry, server, s);
  } else {
    read_local(entry, s, bad_env);
  }
  return entry;
}

}  // namespace mcp_import
