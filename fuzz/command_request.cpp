// Feeds arbitrary bytes to a command-socket connection and to the request parsing behind it.
#include "macos/ipc/command_request.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/utf8_lossy.hpp"
#include "macos/ipc/command_server.hpp"
#include "macos/ipc/ui_command.hpp"
#include "macos/ipc/unix_socket.hpp"

namespace {
void check(bool condition) {
  if (!condition) std::abort();
}

// Runs directly on the input and also as the handler that `serve` gives to the connection. It
// returns true for any request, so the reply `serve` expects depends on size alone.
bool parse(std::string_view request) {
  const std::string decoded = text::utf8_lossy(request);
  check(text::is_valid_utf8(decoded));
  const ipc::HostCommand command = ipc::parse_host_command(decoded);
  check(command.kind == ipc::HostCommand::Kind::install || command.install_path.empty());
  check(command.install_path.size() <= decoded.size());
  ipc::handle_ui_command(decoded);
  ipc::take_show_request();
  return true;
}

void serve(std::string_view request) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
  const ipc::ScopedFd client(pair[0]);
  // Client and server share this thread, so the whole request is sent and the sending side shut
  // down before the server starts reading.
  check(ipc::send_all(client.get(), request));
  ::shutdown(client.get(), SHUT_WR);
  ipc::serve_command_connection(pair[1], parse);
  char reply[8] = {};
  const ssize_t got = ::recv(client.get(), reply, sizeof reply, 0);
  // A request of exactly `kMaxRequestBytes` is still accepted; one byte more must get the error
  // reply.
  const std::string_view expected =
      request.size() > ipc::kMaxRequestBytes ? ipc::kReplyErr : ipc::kReplyOk;
  // A failed or empty read counts as an empty reply and is compared like any other.
  check(std::string_view(reply, got > 0 ? static_cast<std::size_t>(got) : 0) == expected);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view request(reinterpret_cast<const char*>(data), size);
  parse(request);
  // Larger inputs would fill the socket buffer before the server reads.
  if (size <= ipc::kMaxRequestBytes + 1) serve(request);
  return 0;
}
