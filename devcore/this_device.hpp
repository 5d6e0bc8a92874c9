#pragma once

#include <string>

#include "dev_state.hpp"

// This computer as the simulated service knows it: the "device" section, registered to the
// signed-in account, with an MCP address whose token part rotation replaces.
namespace devcore {

std::string mcp_url(const Json& device);

// Whether this computer is registered to the account signed in now.
bool registered_here(const Json& document);

}  // namespace devcore
