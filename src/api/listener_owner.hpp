#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace api {

// The owner of a TCP socket listening on the loopback port (or on every address) when it is
// not this process's user. Secrets go only to a listener of our own. Asks the kernel's socket
// diagnostics for listening sockets only, which stays cheap however many connections exist.
std::optional<uid_t> foreign_loopback_listener(std::uint16_t port);

}  // namespace api
