// Stands in for the macOS copy tool: "ditto --noqtn <source> <target>" copies the folder with its
// modes and links kept (there is no quarantine attribute to leave out here).
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "support/invocation_log.hpp"

int main(int argc, char** argv) {
  stand_in::record_invocation("ditto", argc, argv);
  if (argc != 4 || std::string_view(argv[1]) != "--noqtn") {
    std::fputs("ditto: unsupported arguments\n", stderr);
    return 64;
  }
  ::execl("/bin/cp", "cp", "-a", "--", argv[2], argv[3], static_cast<char*>(nullptr));
  std::perror("ditto: cp");
  return 1;
}
