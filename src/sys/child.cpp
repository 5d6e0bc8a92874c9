/*
 * Starts programs with posix_spawn and follows them to their end. spawn() prepares streams,
 * signals and environment and hands the pid and the parent's pipe ends to a Child, which owns
 * those descriptors from then on. Waiting in any form goes through reap(), which keeps the exit
 * status, so later calls answer from it. Call communicate() to collect output, or
 * reap_in_background() to let a child go without leaving a zombie.
 */
#include "sys/child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <thread>

extern char** environ;

namespace sys {
namespace {
std::error_code last_error() { return {errno, std::generic_category()}; }

// Resets the variable to -1, so closing twice is harmless and poll skips the entry.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Exit status 3 gives {3, 0}; death by SIGKILL gives {-1, 9}.
ExitStatus decode_status(int raw) {
  if (WIFSIGNALED(raw)) return {.code = -1, .signal = WTERMSIG(raw)};
  return {.code = WEXITSTATUS(raw), .signal = 0};
}

// Starts from the parent's environment and applies the options on top: a value sets or replaces a
// name, an empty optional removes it. The map keeps each name once.
std::vector<std::string> merged_environment(const SpawnOptions& options) {
  std::map<std::string, std::string> merged;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    // Splits at the first "=", so "A=b=c" is the name A with the value "b=c".
    auto eq = text.find('=');
    if (eq == std::string_view::npos) continue;
    merged.insert_or_assign(std::string(text.substr(0, eq)), std::string(text.substr(eq + 1)));
  }
  for (const auto& [name, value] : options.env) {
    if (value) {
      merged.insert_or_assign(name, *value);
    } else {
      merged.erase(name);
    }
  }
  std::vector<std::string> result;
  result.reserve(merged.size());
  for (const auto& [name, value] : merged) result.push_back(name + "=" + value);
  return result;
}

// The pointers lead into `texts`, which must stay alive and unchanged until the spawn is done. The
// closing null ends the list for exec.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  result.reserve(texts.size() + 1);
  for (auto& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// The parent's pipe ends and the child's file actions for one standard stream.
struct StreamPlan {
  int parent_end = -1;
  int child_end = -1;
};

// Adds the child's side of one stream to `actions`. Stdio::inherit matches neither branch, so the
// child keeps the parent's descriptor and both ends stay -1.
std::expected<StreamPlan, std::error_code> plan_stream(posix_spawn_file_actions_t* actions,
                                                       Stdio mode, int target, bool child_reads) {
  StreamPlan plan;
  if (mode == Stdio::null) {
    ::posix_spawn_file_actions_addopen(actions, target, "/dev/null",
                                       child_reads ? O_RDONLY : O_WRONLY, 0);
  } else if (mode == Stdio::pipe) {
    int ends[2];
    // O_CLOEXEC keeps both ends out of every program started meanwhile; the dup2 copy at `target`
    // does not carry the flag and so survives the exec.
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(last_error());
    plan.child_end = child_reads ? ends[0] : ends[1];
    plan.parent_end = child_reads ? ends[1] : ends[0];
    ::posix_spawn_file_actions_adddup2(actions, plan.child_end, target);
  }
  return plan;
}

// The parent may ignore or catch signals (a signal pipe); a child starts with the defaults.
void reset_signals(posix_spawnattr_t* attr, short& flags) {
  // Both the blocked mask and ignored signals would otherwise pass through exec to the child.
  sigset_t none;
  sigemptyset(&none);
  ::posix_spawnattr_setsigmask(attr, &none);
  sigset_t defaults;
  sigfillset(&defaults);
  // The action of SIGKILL and SIGSTOP cannot be changed, so they stay out of the set.
  sigdelset(&defaults, SIGKILL);
  sigdelset(&defaults, SIGSTOP);
  ::posix_spawnattr_setsigdefault(attr, &defaults);
  flags |= POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
}
}  // namespace

Child::Child(pid_t pid, bool own_group, int in_fd, int out_fd, int err_fd)
    : pid_(pid), own_group_(own_group), in_fd_(in_fd), out_fd_(out_fd), err_fd_(err_fd) {}

Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      own_group_(other.own_group_),
      status_(other.status_),
      in_fd_(std::exchange(other.in_fd_, -1)),
      out_fd_(std::exchange(other.out_fd_, -1)),
      err_fd_(std::exchange(other.err_fd_, -1)) {}

// Closes the pipes held so far, but neither ends nor reaps the process this object stood for.
Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    close_pipes();
    pid_ = std::exchange(other.pid_, -1);
    own_group_ = other.own_group_;
    status_ = other.status_;
    in_fd_ = std::exchange(other.in_fd_, -1);
    out_fd_ = std::exchange(other.out_fd_, -1);
    err_fd_ = std::exchange(other.err_fd_, -1);
  }
  return *this;
}

Child::~Child() { close_pipes(); }

void Child::close_pipes() {
  close_fd(in_fd_);
  close_fd(out_fd_);
  close_fd(err_fd_);
}

// Gives none while the child still runs, which can happen only with `block` false. With an own
// group, what is left of that group is killed once the child itself has ended.
std::expected<std::optional<ExitStatus>, std::error_code> Child::reap(bool block) {
  // After reaping, the pid may belong to another process, so it must not be waited for again.
  if (status_) return status_;
  const int wait_flags = block ? 0 : WNOHANG;
  if (own_group_) {
    // Ended but not yet reaped, the child keeps its pid and so its group's id from reuse while
    // what is left of the group is killed.
    siginfo_t info{};
    int rc;
    do {
      // WNOWAIT leaves the ended child in place for the waitpid below.
      rc = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT | wait_flags);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) return std::unexpected(last_error());
    // With WNOHANG and nothing ended, waitid succeeds and leaves si_pid at 0.
    if (info.si_pid == 0) return std::nullopt;
    ::kill(-pid_, SIGKILL);
  }
  int raw = 0;
  pid_t done;
  do {
    done = ::waitpid(pid_, &raw, wait_flags);
  } while (done < 0 && errno == EINTR);
  if (done < 0) return std::unexpected(last_error());
  if (done == 0) return std::nullopt;
  status_ = decode_status(raw);
  return status_;
}

std::expected<std::optional<ExitStatus>, std::error_code> Child::try_wait() { return reap(false); }

std::expected<ExitStatus, std::error_code> Child::wait() {
  auto status = reap(true);
  if (!status) return std::unexpected(status.error());
  // A blocking reap returns a status or an error, so the inner optional is filled here.
  return **status;
}

std::expected<void, std::error_code> Child::kill(int signal) {
  // Same reason as in reap(): a reaped pid may be in use again. A child that has ended counts as
  // success.
  if (status_) return {};
  // A negative pid addresses the whole group, whose id is the child's pid because spawn() asks for
  // group 0.
  if (::kill(own_group_ ? -pid_ : pid_, signal) != 0) return std::unexpected(last_error());
  return {};
}

std::expected<Captured, std::error_code> Child::communicate() {
  // Gives a child that reads its input the end of file; anything meant for it has to be written
  // before this call.
  close_fd(in_fd_);
  Captured captured;
  // Pointers to the members, so closing a stream below also ends the loop condition.
  std::array<std::pair<int*, std::string*>, 2> streams{
      {{&out_fd_, &captured.out}, {&err_fd_, &captured.err}}};
  while (out_fd_ >= 0 || err_fd_ >= 0) {
    // Both streams are watched at once: reading one to its end first could leave the child stuck
    // on the other's full pipe. poll ignores a descriptor of -1.
    std::array<pollfd, 2> fds{{{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}}};
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    for (std::size_t i = 0; i < streams.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        streams[i].second->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close_fd(*streams[i].first);
      }
    }
  }
  // Only after both streams have ended, since a child blocked on a full pipe would never exit.
  auto status = wait();
  if (!status) return std::unexpected(status.error());
  captured.status = *status;
  return captured;
}

std::expected<Child, std::error_code> spawn(const SpawnOptions& options) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawnattr_init(&attr);
  short flags = 0;
  reset_signals(&attr, flags);
  if (options.own_process_group) {
    ::posix_spawnattr_setpgroup(&attr, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  ::posix_spawnattr_setflags(&attr, flags);

  std::array<StreamPlan, 3> plans{};
  std::error_code error;
  const std::array<std::pair<Stdio, bool>, 3> modes{
      {{options.in, true}, {options.out, false}, {options.err, false}}};
  // Stops at the first failure; plans not reached keep -1, which the clean-up below passes over.
  for (int target = 0; target < 3 && !error; ++target) {
    auto plan = plan_stream(&actions, modes[target].first, target, modes[target].second);
    if (plan) {
      plans[target] = *plan;
    } else {
      error = plan.error();
    }
  }

  pid_t pid = -1;
  if (!error) {
    std::vector<std::string> argv_texts{options.program.string()};
    argv_texts.insert(argv_texts.end(), options.args.begin(), options.args.end());
    std::vector<std::string> env_texts = merged_environment(options);
    auto argv = pointers(argv_texts);
    auto envp = pointers(env_texts);
    int rc =
        ::posix_spawn(&pid, options.program.c_str(), &actions, &attr, argv.data(), envp.data());
    // posix_spawn returns the error number itself and does not report it through errno.
    if (rc != 0) error = {rc, std::generic_category()};
  }
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attr);
  for (auto& plan : plans) {
    // The parent must drop its copies of the child's ends: while it held a write end, reading the
    // output would never reach end of file.
    close_fd(plan.child_end);
    if (error) close_fd(plan.parent_end);
  }
  if (error) return std::unexpected(error);
  return Child(pid, options.own_process_group, plans[0].parent_end, plans[1].parent_end,
               plans[2].parent_end);
}

void reap_in_background(Child child) {
  std::thread([child = std::move(child)]() mutable {
    // Closed before waiting, so a child that reads input sees its end and one that writes to a
    // closed pipe gets SIGPIPE instead of blocking for good.
    child.close_pipes();
    (void)child.wait();
  }).detach();
}

}  // namespace sys
