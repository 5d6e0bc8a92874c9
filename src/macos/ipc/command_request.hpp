#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The requests that travel over the command sockets: one short text per connection.
namespace ipc {

inline constexpr std::size_t kMaxRequestBytes = 65536;
inline constexpr std::string_view kReplyOk = "ok\n";
inline constexpr std::string_view kReplyErr = "err\n";

// The command line of a request: up to the first "\n", without a "\r" just before it.
std::string_view first_line(std::string_view text);

// What the host is asked to do. Anything outside the message set is `other` and is ignored.
struct HostCommand {
  enum class Kind { show, refresh, install, quit, other };
  Kind kind = Kind::other;
  std::string install_path;  // only for install: the second line, trimmed of white space
  bool operator==(const HostCommand&) const = default;
};

HostCommand parse_host_command(std::string_view text);

}  // namespace ipc
