/*
 * Decides whether a window system can be reached before the UI depends on it. Wayland is taken at
 * its word when named, while a local X display is probed by connecting to its socket and closing
 * again. The display number parsed from DISPLAY selects that socket.
 */
#include "platform/display.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {
namespace {

bool named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// Linux X servers listen on an abstract socket and on the file of the same name.
bool accepts_connection(const std::string& path, bool abstract) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // An abstract name starts with a zero byte, which the zeroed address already holds; the path is
  // copied in after it.
  const std::size_t offset = abstract ? 1 : 0;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  // The length must end exactly with the name, because in an abstract address trailing zero bytes
  // would count as part of it.
  const auto length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
  ::close(fd);
  return connected;
}

}  // namespace

std::string_view x_display_number(std::string_view display) {
  // Removes "unix" but keeps the colon, so "unix:0.0" becomes ":0.0" and, without colon and
  // screen, "0".
  if (display.starts_with("unix:")) display.remove_prefix(4);
  if (!display.starts_with(':')) return {};
  display.remove_prefix(1);
  display = display.substr(0, display.find('.'));
  if (display.empty() || display.find_first_not_of("0123456789") != std::string_view::npos) {
    return {};
  }
  return display;
}

bool display_reachable() {
#ifdef __APPLE__
  return true;
#else
  if (named("WAYLAND_DISPLAY")) return true;
  if (!named("DISPLAY")) return false;
  const std::string_view display = std::getenv("DISPLAY");
  const std::string_view number = x_display_number(display);
  if (number.empty()) return true;  // a remote server is left for Qt to reach
  const std::string path = "/tmp/.X11-unix/X" + std::string(number);
  return accepts_connection(path, true) || accepts_connection(path, false);
#endif
}

}  // namespace platform
