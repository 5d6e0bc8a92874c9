// Stands in for the macOS disk-image tool. A test "disk image" is a tar archive (holding
// Halvane.app):
//   hdiutil attach -nobrowse -readonly -noautoopen -mountpoint <folder> <image>
// unpacks it into the mount-point folder, and
//   hdiutil detach -force <folder>
// empties the folder again, as an unmount leaves the bare mount point behind.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "support/invocation_log.hpp"

namespace fs = std::filesystem;

namespace {
constexpr int kFailed = 1;
constexpr int kUsage = 64;

bool unpack(const char* image, const char* folder) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl("/bin/tar", "tar", "-xf", image, "-C", folder, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

int attach(const char* folder, const char* image) {
  std::error_code error;
  if (!fs::is_directory(folder, error) || !unpack(image, folder)) {
    std::fprintf(stderr, "hdiutil: attach failed - image not recognized\n");
    return kFailed;
  }
  return 0;
}

int detach(const char* folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    std::fprintf(stderr, "hdiutil: detach failed - No such file or directory\n");
    return kFailed;
  }
  for (const auto& entry : fs::directory_iterator(folder, error)) fs::remove_all(entry, error);
  return error ? kFailed : 0;
}
}  // namespace

int main(int argc, char** argv) {
  stand_in::record_invocation("hdiutil", argc, argv);
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 7 && args[0] == "attach" && args[1] == "-nobrowse" && args[2] == "-readonly" &&
      args[3] == "-noautoopen" && args[4] == "-mountpoint") {
    return attach(argv[6], argv[7]);
  }
  if (args.size() == 3 && args[0] == "detach" && args[1] == "-force") return detach(argv[3]);
  std::fputs("hdiutil: unsupported arguments\n", stderr);
  return kUsage;
}
