#pragma once

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace api {

// The owner of a TCP socket listening on the loopback port (or on every address) when it is
// not this process's user; none when every such listener is ours. The failure says why the
// owner could not be learned, and then nothing may be sent.
using ListenerScan = std::expected<std::optional<uid_t>, std::string>;

// Where the owners of listening sockets are learned, one address family (AF_INET, AF_INET6) at
// a time: the kernel's socket diagnostics, which stay cheap however many connections exist, and
// the text of /proc/net/tcp or tcp6 (none when it cannot be read; empty when the family is off).
struct ListenerSources {
  std::function<ListenerScan(int family, std::uint16_t port, uid_t self)> socket_diagnostics;
  std::function<std::optional<std::string>(int family)> proc_table;
};

// Secrets go only to a listener of our own: the diagnostics first, the /proc table when they
// fail, a failure when neither answers.
ListenerScan foreign_loopback_listener(std::uint16_t port, uid_t self,
                                       const ListenerSources& sources);
ListenerScan foreign_loopback_listener(std::uint16_t port);

// A foreign listener on the port in the text of /proc/net/tcp or tcp6; a failure for a row
// that cannot be read.
ListenerScan foreign_listener_in_proc_table(int family, std::string_view table, std::uint16_t port,
                                            uid_t self);

}  // namespace api
