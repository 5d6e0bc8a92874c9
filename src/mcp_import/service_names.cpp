/*
 * Turns free text, or the command that starts a server, into an id of lower-case ASCII letters,
 * digits and a few marks. The command route takes the file stem, replaces it with an argument when
 * the stem is a known launcher, cuts off scope and version, and then passes through the same
 * character filter as a plain name. A plain name may come out empty, while the command route falls
 * back to "server".
 */
#include "mcp_import/service_names.hpp"

#include <algorithm>
#include <array>
#include <filesystem>

#include "base/char_filters.hpp"
#include "base/unicode.hpp"
#include "base/utf8_lossy.hpp"

namespace mcp_import {
namespace {

constexpr std::array<std::string_view, 11> kLaunchers = {
    "uv", "uvx", "npx", "bunx", "pnpx", "pipx", "node", "deno", "python", "python3", "docker"};

// The last path component without its extension.
std::string file_stem(std::string_view command) {
  const std::string stem = std::filesystem::path(command).stem().string();
  return stem.empty() || !text::is_valid_utf8(stem) ? "server" : stem;
}

// The argument naming what a launcher runs: the first that is empty or is neither an option
// nor "run" or "exec".
const std::string* launched_package(const std::vector<std::string>& args) {
  const auto found = std::ranges::find_if(args, [](const std::string& arg) {
    // An empty argument also ends the search; it becomes the chosen text and so ends up as
    // "server".
    return arg.empty() || (!arg.starts_with('-') && arg != "run" && arg != "exec");
  });
  return found == args.end() ? nullptr : &*found;
}

}  // namespace

std::string server_id_from_name(std::string_view text) {
  const std::string_view trimmed = text::trim_white_space(text);
  std::string id;
  for (std::size_t pos = 0; pos < trimmed.size();) {
    const char32_t c = text::next_char(trimmed, pos);
    if (c >= 'A' && c <= 'Z') {
      id += char(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_') {
      id += char(c);
    } else if (text::is_white_space(c) || c == '-' || c == '/' || c == ':' || c == '@' ||
               c == '\\') {
      // A run of separators gives one dash, even across dropped characters: "a / b" and "a-中-b"
      // both become "a-b".
      if (!id.ends_with('-')) id += '-';
    }
  }
  const std::size_t begin = id.find_first_not_of("-.");
  if (begin == std::string::npos) return {};
  const std::size_t end = id.find_last_not_of("-.");
  return id.substr(begin, end - begin + 1).substr(0, kMaxIdChars);
}

std::string server_name_from_command(std::string_view command,
                                     const std::vector<std::string>& args) {
  const std::string stem = file_stem(command);
  std::string chosen = stem;
  // The stem has already lost its last extension, so "python3.11" is matched as "python3".
  if (std::ranges::find(kLaunchers, text::ascii_lower(stem)) != kLaunchers.end()) {
    if (const std::string* package = launched_package(args)) chosen = *package;
  }
  const std::size_t slash = chosen.rfind('/');
  const std::string last = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
  std::string base = last.substr(0, last.find('@'));
  // "@foo" has nothing before its "@", so the whole part is kept and the filter later trims it to
  // "foo".
  if (base.empty()) base = last;
  std::string id = server_id_from_name(base);
  return id.empty() ? "server" : id;
}

}  // namespace mcp_import
