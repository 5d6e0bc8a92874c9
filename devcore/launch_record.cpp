/*
 * Builds one JSON record from the process id, the arguments and the global environ, and appends it
 * to the file as a line.
 */
#include "launch_record.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

extern char** environ;

namespace devcore {

void record_launch(const std::filesystem::path& data_dir, int argc, char** argv) {
  nlohmann::ordered_json record;
  record["pid"] = ::getpid();
  record["argv"] = std::vector<std::string>(argv, argv + argc);
  auto& env = record["env"] = nlohmann::ordered_json::object();
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const auto eq = text.find('=');
    // Only the first "=" separates, so "A=b=c" is stored as A with the value "b=c".
    if (eq != std::string_view::npos) env[std::string(text.substr(0, eq))] = text.substr(eq + 1);
  }
  // Indent -1 keeps the record on one line, and replace turns bytes that are not UTF-8 into U+FFFD
  // where dump would otherwise throw.
  const std::string line =
      record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  const auto path = data_dir / "devcore-launches.jsonl";
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // One write: launches that overlap never interleave inside a line.
  (void)!::write(fd, line.data(), line.size());
  ::close(fd);
}

}  // namespace devcore
