/*
 * Turns a pasted shell command into one import entry. joined_lines folds the lines into one,
 * split_command_words cuts that into words, and read_command_line builds a JSON server object from
 * them for parse_import_server. Words that begin with "claude mcp add" first go through
 * read_add_words, which moves the options into AddOptions and leaves the command or address. An
 * address yields a url entry, anything else a command with arguments.
 */
#include "mcp_import/command_line.hpp"

#include <optional>

#include "base/char_filters.hpp"
#include "base/unicode.hpp"
#include "mcp_import/field_values.hpp"
#include "mcp_import/import_server.hpp"
#include "mcp_import/service_names.hpp"

namespace mcp_import {
namespace {

using api::Json;

// joined_lines and split_command_words share this test so that they agree on where a quote opens.
// A backslash before any other character is kept, which leaves C:\tools\run.exe intact.
bool is_escapable(char c) { return c == ' ' || c == '"' || c == '\''; }

bool is_address(std::string_view word) {
  return word.starts_with("http://") || word.starts_with("https://");
}

// Joins the lines; `quote` carries an open quote from one line to the next.
std::string joined_lines(std::string_view text) {
  std::string out;
  bool continued = false;
  char quote = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Removed first, so that a continuation backslash in CRLF text is the last character of its
    // line.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (text::trim_white_space(line).empty()) continue;
    // A plain line break becomes one space, also inside quotes; after a continuation nothing is
    // added, so "ab\" and "cd" join to "abcd".
    if (!out.empty() && !continued) out += ' ';
    continued = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '\\') {
        if (i + 1 == line.size()) {
          continued = true;
        } else if (is_escapable(line[i + 1])) {
          // Steps over the escaped character, so that \" does not open a quote.
          ++i;
        }
      }
    }
    if (continued) line.remove_suffix(1);
    out += line;
  }
  return out;
}

// What a "claude mcp add" line adds besides the command.
struct AddOptions {
  std::string name;
  std::optional<std::string> transport;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::pair<std::string, std::string>> env;
};

bool is_add_command(const std::vector<std::string>& words) {
  // At least three words, which is why read_add_words can start at index 3.
  return words.size() >= 3 && text::ascii_lower(words[0]) == "claude" && words[1] == "mcp" &&
         words[2] == "add";
}

// The words after "claude mcp add": options into `options`, the command or address returned.
std::vector<std::string> read_add_words(const std::vector<std::string>& words,
                                        AddOptions& options) {
  std::vector<std::string> rest;
  // Advances the caller's index, so an option's value is not read again as a word; past the last
  // word it gives nothing.
  const auto next = [&](std::size_t& i) -> std::optional<std::string> {
    return ++i < words.size() ? std::optional(words[i]) : std::nullopt;
  };
  bool named = false;
  for (std::size_t i = 3; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w == "--") {
      rest.insert(rest.end(), words.begin() + std::ptrdiff_t(i) + 1, words.end());
      break;
    }
    if (w == "-t" || w == "--transport") {
      options.transport = text::ascii_lower(next(i).value_or(""));
    } else if (w == "-H" || w == "--header") {
      if (auto line = next(i)) {
        if (auto pair = split_header_line(*line)) options.headers.push_back(std::move(*pair));
      }
    } else if (w == "-e" || w == "--env") {
      if (auto pair = next(i)) {
        const std::size_t eq = pair->find('=');
        // "KEY=a=b" gives KEY and "a=b"; "KEY" alone gives an empty value.
        options.env.emplace_back(pair->substr(0, eq),
                                 eq == std::string::npos ? "" : pair->substr(eq + 1));
      }
    } else if (w == "-s" || w == "--scope") {
      // The value is consumed and dropped; otherwise "user" in "-s user files" would become the
      // server name.
      next(i);
    } else if (w.starts_with('-')) {
      continue;
    } else if (!named) {
      if (w.empty()) continue;
      options.name = w;
      named = true;
    } else {
      rest.push_back(w);
      // After an address options are still read, so a header may follow it; after a command every
      // word is its argument, dashes included.
      if (!is_address(w)) {
        rest.insert(rest.end(), words.begin() + std::ptrdiff_t(i) + 1, words.end());
        break;
      }
    }
  }
  return rest;
}

Json object_of(const std::vector<std::pair<std::string, std::string>>& pairs) {
  Json object = Json::object();
  for (const auto& [name, value] : pairs) object[name] = value;
  return object;
}

// The host an address names, without user information (which may be a token) or port.
std::string host_of(std::string_view url) {
  // The caller passes only text that is_address accepted, so "//" is found. What follows it
  // shrinks step by step: "me@box:8443/mcp" to "me@box:8443", "box:8443" and "box".
  std::string_view rest = url.substr(url.find("//") + 2);
  rest = rest.substr(0, rest.find("//"));
  rest = rest.substr(0, rest.find_first_of("/?"));
  if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) {
    rest.remove_prefix(at + 1);
  }
  // The colons inside an IPv6 address do not start a port: "[::1]:80" gives "[::1]".
  if (rest.starts_with('[')) return std::string(rest.substr(0, rest.find(']') + 1));
  return std::string(rest.substr(0, rest.find(':')));
}

}  // namespace

std::expected<std::vector<std::string>, std::string> split_command_words(std::string_view text) {
  const std::string line = joined_lines(text);
  std::vector<std::string> words;
  std::string word;
  // Tells an empty quoted word from no word at all: a "" b gives three words.
  bool has_word = false;
  char quote = 0;
  for (std::size_t pos = 0; pos < line.size();) {
    const std::size_t start = pos;
    const char32_t c = text::next_char(line, pos);
    const std::string_view bytes(line.data() + start, pos - start);
    if (quote) {
      if (c == char32_t(quote)) {
        quote = 0;
      } else {
        // Inside quotes a backslash is an ordinary character and is copied like the rest.
        word += bytes;
      }
    } else if (c == '"' || c == '\'') {
      quote = char(c);
      has_word = true;
    } else if (c == '\\' && pos < line.size() && is_escapable(line[pos])) {
      word += line[pos++];
      has_word = true;
    } else if (text::is_white_space(c)) {
      if (has_word) words.push_back(std::move(word));
      word.clear();
      has_word = false;
    } else {
      word += bytes;
      has_word = true;
    }
  }
  if (quote) return std::unexpected("引号没有闭合");
  if (has_word) words.push_back(std::move(word));
  if (words.empty()) return std::unexpected("命令是空的");
  return words;
}

ImportResult read_command_line(std::string_view text) {
  auto words = split_command_words(text);
  if (!words) return std::unexpected(std::move(words.error()));
  AddOptions options;
  if (is_add_command(*words)) {
    *words = read_add_words(*words, options);
    // Together with the empty check in split_command_words this guarantees that a first word
    // exists below.
    if (words->empty()) return std::unexpected("claude mcp add 后面没有启动命令（应在 -- 之后）");
  }
  const std::string& first = words->front();
  if (is_address(first)) {
    Json server = {{"url", first}};
    if (options.transport) server["type"] = *options.transport;
    if (!options.headers.empty()) server["headers"] = object_of(options.headers);
    McpImportEntry entry = parse_import_server(options.name, server);
    if (options.name.empty()) {
      const std::string host = host_of(first);
      // Without a given name the host supplies one; the id from parse_import_server stays when the
      // host yields none.
      if (std::string id = server_id_from_name(host); !id.empty()) entry.id = std::move(id);
      entry.name = text::take_bytes(text::keep_printable(host), kMaxNameBytes);
    }
    return std::vector{std::move(entry)};
  }
  Json server = {{"command", first},
                 {"args", std::vector<std::string>(words->begin() + 1, words->end())}};
  if (!options.env.empty()) server["env"] = object_of(options.env);
  return std::vector{parse_import_server(options.name, server)};
}

}  // namespace mcp_import
