#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mcp_import/import_entry.hpp"

// A launch command as READMEs print it: a command with its arguments, a bare address, or an
// assistant's "claude mcp add" line.
namespace mcp_import {

// The lines joined into one (blank lines dropped; a line ending in an unquoted "\" continues on
// the next without a break), split into words as a shell would with quotes but without
// expansions: quoted parts are literal, and outside quotes "\" escapes only a space or a quote.
// The message when a quote is left open or no word remains.
std::expected<std::vector<std::string>, std::string> split_command_words(std::string_view text);

// The one server of a command line (its id not yet unique), or the message for the user.
ImportResult read_command_line(std::string_view text);

}  // namespace mcp_import
