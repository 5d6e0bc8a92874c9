#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace api {

// The owner of a socket listening on the loopback port (or on every address) when it is not
// this process's user, as the kernel lists it in /proc/net/tcp and /proc/net/tcp6. Secrets go
// only to a listener of our own.
std::optional<uid_t> foreign_loopback_listener(std::uint16_t port);

// The same over the text of one such table.
std::optional<uid_t> foreign_listener_in_table(std::string_view table, std::uint16_t port,
                                               uid_t self);

}  // namespace api
