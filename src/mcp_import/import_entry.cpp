/*
 * Builds a one-line text in which a usable remote address takes precedence over the command.
 */
#include "mcp_import/import_entry.hpp"

#include "text/joined.hpp"

namespace mcp_import {

std::string McpImportEntry::summary() const {
  if (remote) return remote->url;
  if (args.empty()) return command;
  return command + " " + text::joined(args, " ");
}

}  // namespace mcp_import
