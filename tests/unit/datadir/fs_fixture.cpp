/*
 * Provides the file, deadline and child-process helpers that the data folder tests share. The file
 * helpers set exact modes and owners, since the code under test judges folders by them. The
 * process helpers fork so that a test can drop privileges, capture standard error or hold a lock
 * from outside, and they turn the child's end into a plain number.
 */
#include "fs_fixture.hpp"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace datadir::testing {

// The chmod is needed because create_directories obeys the umask and leaves an existing folder's
// mode alone. Parents created on the way do not get this mode.
void make_folder(const std::filesystem::path& path, mode_t mode) {
  std::filesystem::create_directories(path);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

void write_file(const std::filesystem::path& path, const std::string& content, mode_t mode) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// lstat reports a link itself, not its target. A failed lookup gives 0, the same as a file with
// mode 0000.
mode_t mode_of(const std::filesystem::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return 0;
  return status.st_mode & 07777;
}

void own(const std::filesystem::path& path, uid_t uid) {
  ASSERT_EQ(::lchown(path.c_str(), uid, uid), 0) << path;
}

Deadline seconds_from_now(double seconds) {
  return std::chrono::steady_clock::now() +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(
             std::chrono::duration<double>(seconds));
}

int run_as_nobody(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Groups go first and the user last, because a process that has given up root may no longer
    // change its groups. Exit status 120 marks a failed drop.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0) {
      ::_exit(120);
    }
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal yields 128 plus the signal number, so it cannot pass for status 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

ChildOutcome run_in_child(const std::function<int()>& body) {
  int err[2];
  if (::pipe(err) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(err[0]);
    ::dup2(err[1], STDERR_FILENO);
    ::_exit(body());
  }
  ::close(err[1]);
  ChildOutcome outcome;
  char buffer[512];
  ssize_t n;
  while ((n = ::read(err[0], buffer, sizeof buffer)) > 0) outcome.stderr_text.append(buffer, n);
  ::close(err[0]);
  // The wait follows the draining of the pipe. A child writing more than the pipe can hold would
  // otherwise block and never exit.
  int status = 0;
  ::waitpid(pid, &status, 0);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

// The constructor returns after the child has reported on its lock attempt, so a test can rely on
// the lock at once.
LockHolder::LockHolder(const std::filesystem::path& path) {
  int ready[2];
  int release[2];
  if (::pipe(ready) != 0 || ::pipe(release) != 0) {
    ADD_FAILURE() << "pipe";
    return;
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(ready[0]);
    ::close(release[1]);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
    const char ok = (fd >= 0 && ::flock(fd, LOCK_EX) == 0) ? '1' : '0';
    (void)!::write(ready[1], &ok, 1);
    char ignored;
    (void)!::read(release[0], &ignored, 1);  // returns when the parent closes its end
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  release_pipe_ = release[1];
  // If the child dies before reporting, the read leaves this '0' in place and the check below
  // fails.
  char ok = '0';
  (void)!::read(ready[0], &ok, 1);
  ::close(ready[0]);
  EXPECT_EQ(ok, '1') << "the holder could not lock " << path;
}

// Closing the pipe must precede the wait, since the child exits when its read ends. Resetting both
// fields makes a second call, such as the destructor's, do nothing.
void LockHolder::release() {
  if (release_pipe_ >= 0) ::close(release_pipe_);
  release_pipe_ = -1;
  if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

LockHolder::~LockHolder() { release(); }

}  // namespace datadir::testing
