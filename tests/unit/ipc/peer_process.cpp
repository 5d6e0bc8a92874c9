/*
 * Runs testctl as a child with its standard input and output on pipes, so a test can read its
 * answers, signal it and collect its exit status. The constructor spawns the child, and pid_ stays
 * positive until wait() has reaped it. The destructor kills and reaps a child that is still there.
 */
#include "peer_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

PeerProcess::PeerProcess(const std::vector<std::string>& args,
                         const std::vector<std::string>& prefix) {
  std::vector<std::string> argv = prefix;
  argv.push_back(std::string(HALVANE_BIN_DIR) + "/test-tools/testctl");
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  // These pointers refer into the strings of argv, which must not change until the spawn is done.
  for (auto& arg : argv) raw.push_back(arg.data());
  raw.push_back(nullptr);

  int to_child[2], from_child[2];
  // Close-on-exec keeps the pipe ends out of other children. The dup2 copies on descriptors 0 and
  // 1 lose the flag, so this child keeps just those.
  if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
  const int spawned = ::posix_spawnp(&pid_, raw[0], &actions, nullptr, raw.data(), environ);
  // The parent then drops its copies of the child's ends; with from_child[1] still open,
  // read_all() would never see the end.
  posix_spawn_file_actions_destroy(&actions);
  ::close(to_child[0]);
  ::close(from_child[1]);
  input_ = to_child[1];
  output_ = from_child[0];
  if (spawned != 0) throw std::runtime_error("spawn " + argv[0]);
}

PeerProcess::~PeerProcess() {
  ::close(input_);
  ::close(output_);
  // After wait() pid_ is -1, which kill(2) would take as a broadcast to other processes.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    wait();
  }
}

// Reads single bytes so that nothing after the line feed is consumed and a later read continues
// there. At end of file it returns what it has, possibly an empty string.
std::string PeerProcess::read_line() {
  std::string line;
  char c;
  while (::read(output_, &c, 1) == 1 && c != '\n') line.push_back(c);
  return line;
}

std::string PeerProcess::read_all() {
  std::string all;
  char buffer[256];
  ssize_t got;
  while ((got = ::read(output_, buffer, sizeof buffer)) > 0) all.append(buffer, got);
  return all;
}

void PeerProcess::kill(int signal) { ::kill(pid_, signal); }

int PeerProcess::wait() {
  int status = 0;
  if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_) return -1;
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
