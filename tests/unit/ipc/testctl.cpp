/*
 * Starts the testctl program with piped input and output, either as the current user or through
 * setpriv as another one, and reads what it prints. A failed start throws, so callers always
 * receive a running child.
 */
#include "testctl.hpp"

#include <unistd.h>

#include <stdexcept>

namespace {
const std::string kTestctl = std::string(HALVANE_BIN_DIR) + "/test-tools/testctl";

sys::Child start(const std::string& program, std::vector<std::string> args) {
  sys::SpawnOptions options;
  options.program = program;
  options.args = std::move(args);
  options.in = sys::Stdio::pipe;
  options.out = sys::Stdio::pipe;
  auto child = sys::spawn(options);
  if (!child) throw std::runtime_error("cannot start " + program + ": " + child.error().message());
  return std::move(*child);
}
}  // namespace

sys::Child start_testctl(const std::vector<std::string>& args) { return start(kTestctl, args); }

sys::Child start_testctl_as_nobody(const std::vector<std::string>& args) {
  // setpriv takes its own options first and then the program to run. Changing the user needs
  // privileges, and the supplementary groups are cleared so that the child does not keep the
  // caller's group access.
  std::vector<std::string> full = {"--reuid=65534", "--regid=65534", "--clear-groups", kTestctl};
  full.insert(full.end(), args.begin(), args.end());
  return start("/usr/bin/setpriv", std::move(full));
}

// Reads single bytes, so that data after the line feed stays in the pipe for the next call.
std::string read_line(int fd) {
  std::string line;
  char c;
  while (::read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
  return line;
}

std::string read_to_end(int fd) {
  std::string all;
  char buffer[256];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) all.append(buffer, got);
  return all;
}
