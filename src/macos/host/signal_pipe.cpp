/*
 * Carries signals from the handler to a normal thread through a pipe. install_signal_pipe must
 * come first, since its read end is what start_signal_thread reads. The handler finds the write
 * end in a process-wide atomic, as it can be given no argument of its own.
 */
#include "macos/host/signal_pipe.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>

#include "platform/os_error.hpp"

namespace halvane::host {
namespace {
// Stays -1 until the pipe exists, and signal_to_pipe then writes nothing.
std::atomic<int> signal_pipe_fd{-1};

// Blocks until the pipe has data or is closed; the read end is non-blocking, so a plain read
// would spin.
bool wait_readable(int fd) {
  pollfd entry{fd, POLLIN, 0};
  for (;;) {
    // With no timeout, poll returns only for an event or an error. A hang-up counts as an event
    // too, and the read that follows then gives 0.
    if (::poll(&entry, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

void read_signals(int fd, const std::function<void(int)>& on_signal) {
  for (;;) {
    if (!wait_readable(fd)) return;
    unsigned char byte = 0;
    const ssize_t got = ::read(fd, &byte, 1);
    if (got == 1) {
      on_signal(byte);
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      // End of file or a real error ends the thread; EINTR and EAGAIN only lead back to the wait.
      return;
    }
  }
}
}  // namespace

void signal_to_pipe(int signal) {
  const int saved_errno = errno;
  const int fd = signal_pipe_fd.load(std::memory_order_relaxed);
  if (fd >= 0) {
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
  }
  errno = saved_errno;
}

std::expected<int, std::string> install_signal_pipe(std::initializer_list<int> signal_numbers) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
    return std::unexpected(platform::OsError::from_errno(errno).text());
  // Stored before the handlers go in, so a signal arriving right after sigaction already finds the
  // pipe.
  signal_pipe_fd.store(ends[1]);
  struct sigaction action {};
  action.sa_handler = signal_to_pipe;
  ::sigemptyset(&action.sa_mask);
  // Lets restartable system calls on any thread resume after the handler instead of failing with
  // EINTR.
  action.sa_flags = SA_RESTART;
  for (const int signal : signal_numbers) ::sigaction(signal, &action, nullptr);
  return ends[0];
}

std::expected<void, std::string> start_signal_thread(int read_end,
                                                     std::function<void(int)> on_signal) {
  try {
    std::thread([read_end, on_signal = std::move(on_signal)] {
      read_signals(read_end, on_signal);
    }).detach();
    return {};
  } catch (const std::system_error& error) {
    return std::unexpected(error.what());
  }
}

}  // namespace halvane::host
