#include "invocation_log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

namespace stand_in {

bool recording() {
  const char* path = std::getenv("HALVANE_STANDIN_LOG");
  return path != nullptr && *path != '\0';
}

void record_invocation(std::string_view tool, int argc, char** argv) {
  if (!recording()) return;
  nlohmann::ordered_json line = {{"tool", tool}, {"args", nlohmann::ordered_json::array()}};
  for (int i = 1; i < argc; ++i) line["args"].push_back(argv[i]);
  // Arguments may hold any bytes; the replace handler turns invalid UTF-8 into U+FFFD where dump()
  // would otherwise throw.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  int fd =
      ::open(std::getenv("HALVANE_STANDIN_LOG"), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  // A log that cannot be opened is skipped, and the tool carries on.
  if (fd < 0) return;
  // One write per line keeps lines of tools that run at once apart.
  [[maybe_unused]] auto written = ::write(fd, text.data(), text.size());
  ::close(fd);
}

}  // namespace stand_in
