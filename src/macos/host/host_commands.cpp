/*
 * Turns the request text into a command and calls the matching action directly, on the caller's
 * thread. Only install passes its own answer back; the other kinds, unknown requests included,
 * give true.
 */
#include "macos/host/host_commands.hpp"

#include "macos/ipc/command_request.hpp"

namespace halvane::host {

bool dispatch_host_command(std::string_view text, const HostCommandActions& actions) {
  using Kind = ipc::HostCommand::Kind;
  ipc::HostCommand command = ipc::parse_host_command(text);
  switch (command.kind) {
    case Kind::show:
      actions.show();
      break;
    case Kind::refresh:
      actions.refresh();
      break;
    case Kind::install:
      return actions.install(std::move(command.install_path));
    case Kind::quit:
      actions.quit();
      break;
    case Kind::other:
      break;
  }
  return true;
}

}  // namespace halvane::host
