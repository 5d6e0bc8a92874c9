/*
 * Runs launchctl with a time limit and, on request, collects its output. The caller polls the
 * child while a detached thread drains the pipe, so a full pipe cannot block the child and a pipe
 * held open cannot block the caller. A future carries the text between them. Waiting takes roughly
 * 2 s for the child plus at most 1 s for the text.
 */
#include "autostart/login_item_launchctl.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

#include "base/utf8_lossy.hpp"
#include "platform/tool_paths.hpp"
#include "sys/child.hpp"
#include "sys/log.hpp"

namespace autostart {
namespace {

constexpr auto kRunLimit = std::chrono::seconds(2);
constexpr auto kPollStep = std::chrono::milliseconds(20);
constexpr auto kOutputWait = std::chrono::seconds(1);

std::string joined(std::string_view first, std::string_view second) {
  return std::string(first) + " " + std::string(second);
}

// The signal is looked at first; the exit code is used when no signal ended the child.
std::string status_text(const sys::ExitStatus& status) {
  if (status.signal != 0) return "signal: " + std::to_string(status.signal);
  return "exit status: " + std::to_string(status.code);
}

// Reads the pipe to its end on a thread of its own. The thread owns a duplicate of the read end,
// so a grandchild that keeps the pipe open delays only this thread, never the caller.
std::future<std::string> read_in_background(int pipe_fd) {
  // Shared because the handler below still needs the promise when the thread cannot be created.
  auto promise = std::make_shared<std::promise<std::string>>();
  auto future = promise->get_future();
  // The duplicate has its own lifetime, so the caller may close the child's pipes as soon as this
  // function returns.
  const int fd = ::fcntl(pipe_fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    promise->set_value("");
    return future;
  }
  try {
    std::thread([fd, promise] {
      std::string bytes;
      char buffer[4096];
      for (;;) {
        const auto got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // End of file and a read error both end the loop; what arrived until then is kept.
        if (got <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
      }
      ::close(fd);
      promise->set_value(text::is_valid_utf8(bytes) ? std::move(bytes) : std::string());
    }).detach();
  } catch (const std::system_error&) {
    ::close(fd);
    // A promise dropped without a value would make get() throw in the caller; an empty string lets
    // it carry on.
    promise->set_value("");
  }
  return future;
}

std::string received_text(std::future<std::string>& output) {
  // The future is invalid when nothing was captured. It can also be unready after the child has
  // exited, if another process still holds the write end; the answer is then empty.
  if (!output.valid() || output.wait_for(kOutputWait) != std::future_status::ready) return "";
  return output.get();
}

}  // namespace

std::string launchctl_user_domain() { return "gui/" + std::to_string(::getuid()); }

std::optional<std::string> run_launchctl(std::string_view first, std::string_view second,
                                         bool capture) {
  sys::SpawnOptions options;
  options.program = platform::tool_path(platform::Tool::launchctl);
  options.args = {std::string(first), std::string(second)};
  options.in = sys::Stdio::null;
  options.out = capture ? sys::Stdio::pipe : sys::Stdio::null;
  options.err = sys::Stdio::null;
  auto child = sys::spawn(options);
  if (!child) {
    sys::desktop_log("启动 launchctl 失败:" + child.error().message());
    return std::nullopt;
  }
  std::future<std::string> output;
  if (capture) output = read_in_background(child->stdout_fd());
  // Comes after the duplicate is made; earlier, there would be no descriptor left to copy.
  child->close_pipes();

  // A steady clock, so a change of the system time neither shortens nor extends the limit.
  const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
  for (;;) {
    auto state = child->try_wait();
    if (!state) {
      sys::desktop_log("等待 launchctl 失败:" + state.error().message());
      return std::nullopt;
    }
    if (*state) {
      if (!(*state)->success()) {
        sys::desktop_log("launchctl " + joined(first, second) + " 失败:" + status_text(**state));
        return std::nullopt;
      }
      return received_text(output);
    }
    // Tested after the poll, so a child found finished at the deadline still counts. The wait
    // after the kill reaps the child so that no zombie remains.
    if (std::chrono::steady_clock::now() >= deadline) {
      (void)child->kill(SIGKILL);
      (void)child->wait();
      sys::desktop_log("launchctl " + joined(first, second) + " 超过 2 秒没有返回,已终止");
      return std::nullopt;
    }
    std::this_thread::sleep_for(kPollStep);
  }
}

}  // namespace autostart
