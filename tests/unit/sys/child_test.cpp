/*
 * Checks starting child processes, passing them arguments, environment and input, collecting their
 * output, and signalling and reaping them. Most tests run a short shell script with both output
 * streams piped and finish with communicate or wait. The process group tests read a grandchild's
 * pid from the pipe and then watch that process, since it is not our child and can't be waited
 * for.
 */
#include "sys/child.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "support/scoped_env.hpp"

namespace {
using sys::Stdio;

sys::SpawnOptions program(std::string path, std::vector<std::string> args) {
  sys::SpawnOptions options;
  options.program = std::move(path);
  options.args = std::move(args);
  return options;
}

// The last "sh" becomes $0 of the script, so arguments appended by a test start at $1 and show up
// in "$@".
sys::SpawnOptions shell(std::string script) {
  auto options = program("/bin/sh", {"-c", std::move(script), "sh"});
  options.out = Stdio::pipe;
  options.err = Stdio::pipe;
  return options;
}

TEST(Child, PassesArgumentsUnchangedAndCapturesBothStreams) {
  // The shell's printf repeats its format for each argument, so the bars show where one ends, and
  // an empty argument is visible as two bars in a row.
  auto options = shell("printf '%s|' \"$@\"; printf 'err' >&2; exit 3");
  options.args.insert(options.args.end(), {"a b", "", "$HOME", "'\"", "ü"});
  auto child = sys::spawn(options);
  ASSERT_TRUE(child.has_value());
  auto captured = child->communicate();
  ASSERT_TRUE(captured.has_value());
  EXPECT_EQ(captured->out, "a b||$HOME|'\"|ü|");
  EXPECT_EQ(captured->err, "err");
  EXPECT_EQ(captured->status.code, 3);
  EXPECT_FALSE(captured->status.success());
}

TEST(Child, FillingBothPipesAtOnceDoesNotDeadlock) {
  // Each stream carries far more than a pipe holds. A reader that drained standard output to its
  // end first would hang: the shell keeps that pipe open while it is stuck writing to standard
  // error.
  auto child = sys::spawn(shell("head -c 3000000 /dev/zero; head -c 3000000 /dev/zero >&2"));
  ASSERT_TRUE(child.has_value());
  auto captured = child->communicate();
  ASSERT_TRUE(captured.has_value());
  EXPECT_EQ(captured->out.size(), 3000000u);
  EXPECT_EQ(captured->err.size(), 3000000u);
}

TEST(Child, SetsAndRemovesEnvironmentVariablesOnTopOfOurs) {
  const test_support::ScopedEnv keep("HALVANE_CHILD_KEEP", "kept");
  const test_support::ScopedEnv drop("HALVANE_CHILD_DROP", "dropped");
  auto options =
      shell("echo \"$HALVANE_CHILD_KEEP,${HALVANE_CHILD_DROP-unset},$HALVANE_CHILD_NEW\"");
  // A nullopt removes the variable. The script's ${...-unset} form prints "unset" for a missing
  // variable but not for an empty one, so it tells the two apart.
  options.env = {{"HALVANE_CHILD_DROP", std::nullopt}, {"HALVANE_CHILD_NEW", "new=value"}};
  auto captured = sys::spawn(options)->communicate();
  ASSERT_TRUE(captured.has_value());
  EXPECT_EQ(captured->out, "kept,unset,new=value\n");
}

TEST(Child, StandardInputIsNullUnlessPipedAndPipesCarryData) {
  // The cat ends at once because it reads end of file; with an inherited terminal it would wait
  // for typing.
  auto from_null = sys::spawn(shell("cat; echo end"))->communicate();
  ASSERT_TRUE(from_null.has_value());
  EXPECT_EQ(from_null->out, "end\n");

  auto options = shell("cat");
  options.in = Stdio::pipe;
  auto child = sys::spawn(options);
  ASSERT_TRUE(child.has_value());
  ASSERT_EQ(::write(child->stdin_fd(), "hello", 5), 5);
  // This cat ends only at end of input, so communicate must close our end of the pipe before it
  // waits.
  EXPECT_EQ(child->communicate()->out, "hello");
}

TEST(Child, TryWaitKillAndWaitReportTheSignal) {
  auto child = sys::spawn(program("/bin/sleep", {"30"}));
  ASSERT_TRUE(child.has_value());
  auto running = child->try_wait();
  ASSERT_TRUE(running.has_value());
  // The outer value says that the query worked; the empty inner one says that the child is still
  // running.
  EXPECT_FALSE(running->has_value());

  ASSERT_TRUE(child->kill(SIGTERM).has_value());
  auto status = child->wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->signal, SIGTERM);
  // The status stays known; a second kill must not reach whatever now has that pid.
  EXPECT_EQ(child->try_wait()->value().signal, SIGTERM);
  EXPECT_TRUE(child->kill(SIGKILL).has_value());
}

TEST(Child, OwnProcessGroupIsSignalledAsAWhole) {
  // The shell prints the pid of the background sleep and then waits, so leader and grandchild are
  // both alive when the signal is sent.
  auto options = shell("sleep 30 & echo $!; wait");
  options.own_process_group = true;
  auto child = sys::spawn(options);
  ASSERT_TRUE(child.has_value());
  EXPECT_EQ(::getpgid(child->pid()), child->pid());
  char buffer[32] = {};
  // Reads just the first output, because the sleeping grandchild also holds the pipe and reading
  // to the end could take its full 30 seconds. One byte is left free as the terminator for atoi.
  ASSERT_GT(::read(child->stdout_fd(), buffer, sizeof buffer - 1), 0);
  const pid_t grandchild = std::atoi(buffer);

  ASSERT_TRUE(child->kill(SIGKILL).has_value());
  EXPECT_EQ(child->wait()->signal, SIGKILL);
  // The grandchild was in the group; once it is gone (reparented and reaped) kill(0) fails.
  for (int i = 0; i < 500 && ::kill(grandchild, 0) == 0; ++i) ::usleep(10000);
  EXPECT_NE(::kill(grandchild, 0), 0);
}

// Gone, or a zombie that only waits for whoever adopted it.
bool process_gone(pid_t pid) {
  // If the process no longer exists, the file can't be opened, the text stays empty and the search
  // below finds nothing.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text{std::istreambuf_iterator<char>(stat), {}};
  // The program name stands in parentheses and may contain one itself, so the last one counts. In
  // "42 (sleep) Z" it is at index 9 and the state letter at 11.
  const auto close = text.rfind(')');
  return close == std::string::npos || text.compare(close + 2, 1, "Z") == 0;
}

bool gone_within_ten_seconds(pid_t pid) {
  const auto give_up_at = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!process_gone(pid) && std::chrono::steady_clock::now() < give_up_at) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Looks once more, so a process that went away during the last sleep still counts as gone.
  return process_gone(pid);
}

// Here the leader exits with 3 while its background sleep goes on. Both ways of collecting the
// leader must also end what remains in the group, hence the two rounds.
TEST(Child, WhatIsLeftOfAnOwnGroupEndsWithItsLeader) {
  for (const bool blocking : {true, false}) {
    SCOPED_TRACE(blocking ? "wait" : "try_wait");
    auto options = shell("sleep 30 & echo $!; exit 3");
    options.own_process_group = true;
    auto child = sys::spawn(options);
    ASSERT_TRUE(child.has_value());
    char buffer[32] = {};
    ASSERT_GT(::read(child->stdout_fd(), buffer, sizeof buffer - 1), 0);
    const pid_t grandchild = std::atoi(buffer);

    std::optional<sys::ExitStatus> status;
    if (blocking) {
      status = child->wait().value();
    } else {
      // The assignment is the loop condition: an empty status means still running, and the first
      // filled one ends the loop and is kept.
      while (!(status = child->try_wait().value())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    EXPECT_EQ(status->code, 3);
    EXPECT_TRUE(gone_within_ten_seconds(grandchild));
    // Cleans up after a failed check, so the sleeper doesn't outlive the test.
    if (!process_gone(grandchild)) ::kill(grandchild, SIGKILL);
  }
}

TEST(Child, WaitsOnlyForItsOwnPid) {
  auto slow = sys::spawn(program("/bin/sh", {"-c", "exit 7"}));
  auto fast = sys::spawn(program("/bin/sh", {"-c", "exit 5"}));
  ASSERT_TRUE(slow.has_value() && fast.has_value());
  // Waits in the reverse order of starting. An implementation that reaped whichever child ended
  // first could return 7 here.
  EXPECT_EQ(fast->wait()->code, 5);
  EXPECT_EQ(slow->wait()->code, 7);
}

TEST(Child, MissingProgramIsAStartError) {
  auto child = sys::spawn(program("/nonexistent/tool", {}));
  ASSERT_FALSE(child.has_value());
  // The failure must come from spawn itself, not as the exit code of a child that could not run
  // the program.
  EXPECT_EQ(child.error(), std::errc::no_such_file_or_directory);
}

}  // namespace
