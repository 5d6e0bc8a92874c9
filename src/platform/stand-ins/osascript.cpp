// Stands in for the macOS script runner. The only script the app runs is its stop dialog, whose
// title and text follow "--"; the dialog is written to standard error and answered as if the
// user had pressed its button.
#include <cstdio>
#include <string_view>

#include "support/invocation_log.hpp"

int main(int argc, char** argv) {
  stand_in::record_invocation("osascript", argc, argv);
  int first = argc;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--") {
      first = i + 1;
      break;
    }
  }
  std::fputs("[dialog]", stderr);
  for (int i = first; i < argc; ++i) std::fprintf(stderr, " %s", argv[i]);
  std::fputs("\n", stderr);
  std::puts("button returned:好");
  return 0;
}
