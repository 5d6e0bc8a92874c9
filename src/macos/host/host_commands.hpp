#pragma once

#include <functional>
#include <string>
#include <string_view>

// What the host does with a request on host.sock. Runs on the connection's own thread; the reply
// goes out once the handler has returned.
namespace halvane::host {

// The host's answers to its commands, one per command that does something.
struct HostCommandActions {
  std::function<void()> show;
  std::function<void()> refresh;
  // False when the request is refused, so that the window learns of it from the reply.
  std::function<bool(std::string path)> install;
  std::function<void()> quit;
};

// Runs the action of the request's command; a request outside the command set does nothing.
// False only for a refused install.
bool dispatch_host_command(std::string_view text, const HostCommandActions& actions);

}  // namespace halvane::host
