// Stands in for the macOS "open" tool: hands its target to xdg-open when that is installed (and
// no test is recording), and does nothing else. System Settings addresses have no desktop
// counterpart here and are only recorded.
#include <unistd.h>

#include <string_view>

#include "support/invocation_log.hpp"

namespace {
constexpr const char* kDesktopOpeners[] = {"/usr/bin/xdg-open", "/usr/local/bin/xdg-open"};
}

int main(int argc, char** argv) {
  stand_in::record_invocation("open", argc, argv);
  if (argc != 2 || stand_in::recording()) return 0;
  if (std::string_view(argv[1]).starts_with("x-apple.")) return 0;
  for (const char* opener : kDesktopOpeners) {
    if (::access(opener, X_OK) == 0) {
      char* args[] = {const_cast<char*>(opener), argv[1], nullptr};
      ::execv(opener, args);
    }
  }
  return 0;
}
