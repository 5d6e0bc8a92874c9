/*
 * Splits a request into its first line and, for install, a second one, and maps exact,
 * case-sensitive command words to a HostCommand.
 */
#include "macos/ipc/command_request.hpp"

#include "base/unicode.hpp"

namespace ipc {

std::string_view first_line(std::string_view text) {
  const auto newline = text.find('\n');
  // With no newline a final "\r" stays, so "quit\r" parses as other.
  if (newline == std::string_view::npos) return text;
  std::string_view line = text.substr(0, newline);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

HostCommand parse_host_command(std::string_view text) {
  using Kind = HostCommand::Kind;
  const std::string_view command = first_line(text);
  if (command == "show") return {Kind::show, {}};
  if (command == "refresh") return {Kind::refresh, {}};
  if (command == "quit") return {Kind::quit, {}};
  if (command != "install") return {Kind::other, {}};
  const auto newline = text.find('\n');
  // A missing second line still means install, with an empty path.
  if (newline == std::string_view::npos) return {Kind::install, {}};
  return {Kind::install, std::string(text::trim_white_space(first_line(text.substr(newline + 1))))};
}

}  // namespace ipc
