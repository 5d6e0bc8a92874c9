#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A testctl process, so that locks and requests come from another process (or another user).
class PeerProcess {
 public:
  // Runs bin/test-tools/testctl with the arguments, behind `prefix` (for example setpriv ...).
  explicit PeerProcess(const std::vector<std::string>& args,
                       const std::vector<std::string>& prefix = {});
  ~PeerProcess();
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  std::string read_line();
  std::string read_all();
  void kill(int signal);
  // The exit status, or -1 when it did not exit normally.
  int wait();

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
};
