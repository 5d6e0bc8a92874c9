/*
 * Checks the path from a signal handler through a pipe to a thread that calls back with the
 * signal's number. One test follows signals all the way, one inspects the descriptors, and one
 * leaves the pipe unread until it is full.
 */
#include "macos/host/signal_pipe.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace {
using namespace std::chrono_literals;
namespace host = halvane::host;

// The descriptors of this process that are ends of the same pipe as `fd`.
std::vector<int> ends_of_pipe(int fd) {
  struct stat wanted {};
  fstat(fd, &wanted);
  std::vector<int> ends;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int candidate = std::stoi(entry.path().filename().string());
    struct stat info {};
    // Both ends of a pipe share one inode number. The type check drops other kinds of descriptor,
    // such as the directory being iterated.
    if (fstat(candidate, &info) == 0 && S_ISFIFO(info.st_mode) && info.st_ino == wanted.st_ino) {
      ends.push_back(candidate);
    }
  }
  return ends;
}

TEST(SignalPipe, SignalsReachTheThreadInOrder) {
  auto read_end = host::install_signal_pipe({SIGTERM, SIGINT, SIGHUP});
  ASSERT_TRUE(read_end) << read_end.error();
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<int> seen;
  ASSERT_TRUE(host::start_signal_thread(*read_end, [&](int signal) {
    std::lock_guard lock(mutex);
    seen.push_back(signal);
    arrived.notify_all();
  }));

  // raise() returns only after the handler has run, so the order of these calls is the order in
  // the pipe. The doubled SIGTERM shows that repeats are not merged.
  ASSERT_EQ(raise(SIGTERM), 0);
  ASSERT_EQ(raise(SIGTERM), 0);
  ASSERT_EQ(raise(SIGHUP), 0);
  ASSERT_EQ(raise(SIGINT), 0);

  std::unique_lock lock(mutex);
  arrived.wait_for(lock, 10s, [&] { return seen.size() >= 4; });
  EXPECT_EQ(seen, (std::vector<int>{SIGTERM, SIGTERM, SIGHUP, SIGINT}));
}

TEST(SignalPipe, BothEndsAreCloseOnExecAndNonBlocking) {
  auto read_end = host::install_signal_pipe({SIGUSR1});
  ASSERT_TRUE(read_end);
  const auto ends = ends_of_pipe(*read_end);
  ASSERT_EQ(ends.size(), 2u);
  for (const int fd : ends) {
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC) << fd;
    EXPECT_TRUE(fcntl(fd, F_GETFL) & O_NONBLOCK) << fd;
  }
}

// Nobody reads the pipe, so it fills up: the handler must neither block nor leave the failed
// write's EAGAIN in errno for the code it interrupted.
TEST(SignalPipe, HandlerOnAFullPipeNeitherBlocksNorChangesErrno) {
  auto read_end = host::install_signal_pipe({SIGUSR1});
  ASSERT_TRUE(read_end);
  const int capacity = fcntl(*read_end, F_GETPIPE_SZ);
  ASSERT_GT(capacity, 0);
  // Each signal takes one byte, so a capacity of 65536 gives 65538 signals, and the last two find
  // the pipe full.
  for (int i = 0; i <= capacity + 1; ++i) {
    // A full pipe would set EAGAIN, so a different value put here before each signal reveals any
    // change.
    errno = EDOM;
    ASSERT_EQ(raise(SIGUSR1), 0);
    ASSERT_EQ(errno, EDOM) << "after signal " << i;
  }
  unsigned char byte = 0;
  ASSERT_EQ(read(*read_end, &byte, 1), 1);
  EXPECT_EQ(byte, SIGUSR1);
}
}  // namespace
