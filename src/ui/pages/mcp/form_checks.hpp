#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/mcp.hpp"

// The checks of the MCP service form that need no widget: the id, the limit, the address and
// the argument lines.
namespace halvane::ui::pages::mcp {

// 1 to 64 bytes of "a"-"z", "0"-"9", ".", "_" and "-".
bool is_valid_service_id(std::string_view id);

// The first failing check of the id and the list as the form opened, or none. `editing` is the
// id of the edited service, none when adding.
std::optional<std::string> service_id_error(std::string_view id,
                                            const std::optional<std::string>& editing,
                                            const std::vector<api::McpProvider>& services);

// "https://" or "http://" exactly, in lower case.
bool is_web_address(std::string_view url);

// The arguments the form sends: the stored ones when the text still reads as they do, none for
// an empty text, otherwise one per line kept exactly as typed ("\n" or "\r\n" ends a line; a
// final line end adds no empty argument).
std::vector<std::string> form_args(std::string_view text, const std::vector<std::string>& stored);

// The stored arguments as the form shows them, one a line.
std::string args_text(const std::vector<std::string>& args);

}  // namespace halvane::ui::pages::mcp
