// Stands in for the macOS property-list tool as far as the updater reads it:
//   PlistBuddy -c "Print :<key>" <XML property list>
// prints the <string> value of the key, or fails when there is none.
#include <cstdio>
#include <string>
#include <string_view>

#include "support/invocation_log.hpp"
#include "support/plist_text.hpp"

int main(int argc, char** argv) {
  stand_in::record_invocation("PlistBuddy", argc, argv);
  const std::string_view command = argc == 4 ? argv[2] : "";
  if (argc != 4 || std::string_view(argv[1]) != "-c" || !command.starts_with("Print :")) {
    std::fputs("PlistBuddy: unsupported arguments\n", stderr);
    return 64;
  }
  const std::string key(command.substr(7));
  const auto value = stand_in::plist_string(argv[3], key);
  if (!value) {
    std::fprintf(stderr, "Print: Entry, \":%s\", Does Not Exist\n", key.c_str());
    return 1;
  }
  std::printf("%s\n", value->c_str());
  return 0;
}
