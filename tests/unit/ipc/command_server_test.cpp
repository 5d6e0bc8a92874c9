/*
 * Talks to the command servers over real Unix sockets. A client sends its bytes and ends its side;
 * the server passes the request to the handler and answers "ok" or "err" by the handler's result,
 * or closes without a reply when it cannot serve the connection. The reply depends on that result,
 * so once it is here the Recorder already holds the request and can be read without waiting. Cases
 * that need another user or a limit on threads run testctl as a child process and follow it
 * through its pipes.
 */
#include "macos/ipc/command_server.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <expected>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "macos/ipc/command_client.hpp"
#include "macos/ipc/command_request.hpp"
#include "macos/ipc/instance_role.hpp"
#include "macos/ipc/run_paths.hpp"
#include "macos/ipc/ui_command.hpp"
#include "macos/ipc/unix_socket.hpp"
#include "support/data_home.hpp"
#include "support/fixture_home.hpp"
#include "testctl.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
// Connection threads can outlive a test, so the handler shares ownership of what it records into.
struct Recorder {
  // The mutex guards the list, which connection threads extend while the test thread takes from
  // it.
  struct Log {
    std::mutex mutex;
    std::vector<std::string> requests;
  };
  std::shared_ptr<Log> log = std::make_shared<Log>();

  // Refuses the requests that start with "refuse".
  ipc::CommandHandler handler() {
    return [log = log](std::string_view request) {
      std::lock_guard guard(log->mutex);
      log->requests.emplace_back(request);
      // The request is recorded before this decision, so refused ones appear in taken() too.
      return !request.starts_with("refuse");
    };
  }
  std::vector<std::string> taken() {
    std::lock_guard guard(log->mutex);
    // Leaves an empty list behind, so each check sees only what came since the one before.
    return std::exchange(log->requests, {});
  }
};

// Starts a host server in a home of its own before each test. The data path is built from home, so
// home has to stay declared first.
struct HostServer : testing::Test {
  test_support::FixtureHome home;
  fs::path data = home.path() / "data";
  Recorder recorder;

  void SetUp() override {
    ASSERT_TRUE(ipc::start_host_command_server(data, "host", recorder.handler()).has_value());
  }
  fs::path socket() { return ipc::command_socket_path(data, "host").value(); }
};

ipc::ScopedFd connect_to(const fs::path& socket) {
  auto fd = ipc::connect_unix(socket);
  // The message is built only when the check fails, so error() is not read from a result that
  // holds a connection. The test then goes on with an empty descriptor.
  EXPECT_TRUE(fd.has_value()) << fd.error();
  return fd ? std::move(*fd) : ipc::ScopedFd();
}

// Sends the bytes and ends our side, as a client that plays by the rules; returns the whole reply.
std::string exchange(const fs::path& socket, std::string_view bytes) {
  ipc::ScopedFd fd = connect_to(socket);
  // The result is ignored because the server may stop reading an overlong request before all of it
  // is sent. Ending our side afterwards is what marks the request as complete; without it the
  // server would wait for more until its time limit.
  ipc::send_all(fd.get(), bytes);
  ::shutdown(fd.get(), SHUT_WR);
  return read_to_end(fd.get());
}

TEST_F(HostServer, EveryHostCommandReachesTheHandlerAndIsAcknowledged) {
  // The last request carries an argument after a newline; it has to arrive as one request, with
  // the newline kept.
  for (std::string_view request : {"show", "refresh", "quit", "install\n/Applications/x.app"}) {
    EXPECT_TRUE(ipc::send_command(data, "host", request)) << request;
  }
  EXPECT_EQ(recorder.taken(),
            (std::vector<std::string>{"show", "refresh", "quit", "install\n/Applications/x.app"}));
}

TEST_F(HostServer, ARequestTheHandlerRefusesIsAnsweredErr) {
  EXPECT_EQ(exchange(socket(), "refuse\n/x"), "err\n");
  EXPECT_FALSE(ipc::send_command(data, "host", "refuse"));
  EXPECT_EQ(exchange(socket(), "show"), "ok\n");
  EXPECT_EQ(recorder.taken(), (std::vector<std::string>{"refuse\n/x", "refuse", "show"}));
}

TEST_F(HostServer, RequestsUpTo64KiBAreHandledLongerOnesRefusedAndServingGoesOn) {
  const std::string largest(ipc::kMaxRequestBytes, 'a');
  EXPECT_EQ(exchange(socket(), largest), "ok\n");
  EXPECT_EQ(recorder.taken(), std::vector<std::string>{largest});

  // The limit itself is still accepted, so a single byte more is the smallest request that must be
  // refused.
  EXPECT_EQ(exchange(socket(), largest + "b"), "err\n");
  // 4 MiB is 64 times the limit. The client is still sending when the limit is passed, and the
  // answer has to reach it all the same.
  EXPECT_EQ(exchange(socket(), std::string(4 << 20, 'c')), "err\n");
  EXPECT_FALSE(ipc::send_command(data, "host", std::string(1 << 20, 'd')));
  EXPECT_TRUE(recorder.taken().empty());

  // Nothing is outside the message set as far as delivery goes; invalid bytes arrive replaced.
  EXPECT_EQ(exchange(socket(), ""), "ok\n");
  EXPECT_EQ(exchange(socket(), "hello\xFF"), "ok\n");
  EXPECT_EQ(recorder.taken(), (std::vector<std::string>{"", "hello\uFFFD"}));
}

TEST_F(HostServer, SilentClientGetsNoReplyAfterTwoSecondsWhileOthersAreServed) {
  ipc::ScopedFd idle = connect_to(socket());
  // The word is complete, but this side is not ended, so the server cannot tell that the request
  // is over and never hands it on.
  ipc::send_all(idle.get(), "show");
  EXPECT_TRUE(ipc::send_command(data, "host", "refresh"));

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(read_to_end(idle.get()), "");
  const auto waited = std::chrono::steady_clock::now() - start;
  // The clock starts only after the refresh, when part of the two seconds has passed, so the lower
  // bound is 1.5 seconds.
  EXPECT_GE(waited, 1500ms);
  EXPECT_LT(waited, 4s);
  EXPECT_EQ(recorder.taken(), std::vector<std::string>{"refresh"});
}

TEST_F(HostServer, RunFolderAndSocketArePrivateAndStaleSocketIsReplaced) {
  struct stat run {
  }, sock{};
  ASSERT_EQ(::stat((data / "run").c_str(), &run), 0);
  ASSERT_EQ(::stat(socket().c_str(), &sock), 0);
  // The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type,
  // which would make the comparison fail.
  EXPECT_EQ(run.st_mode & 07777, 0700u);
  EXPECT_TRUE(S_ISSOCK(sock.st_mode));
  EXPECT_EQ(sock.st_mode & 07777, 0600u);
  // Nothing named after it is left beside it from making it ready.
  std::vector<fs::path> named_alike;
  for (const auto& entry : fs::directory_iterator(socket().parent_path())) {
    // Looks for the socket's stem anywhere in a name, so a temporary name built around it would be
    // found as well.
    if (entry.path().filename().native().find(socket().stem().native()) != std::string::npos)
      named_alike.push_back(entry.path());
  }
  EXPECT_EQ(named_alike, std::vector<fs::path>{socket()});

  // A second start (after a crash left the file) takes the path over.
  Recorder second;
  // The first server has not been stopped. The path now leads to the second, so its recorder has
  // to get the request.
  ASSERT_TRUE(ipc::start_host_command_server(data, "host", second.handler()).has_value());
  EXPECT_TRUE(ipc::send_command(data, "host", "show"));
  EXPECT_EQ(second.taken(), std::vector<std::string>{"show"});
}

TEST_F(HostServer, RemovedSocketNoLongerAnswers) {
  ipc::remove_command_socket(data, "host");
  EXPECT_FALSE(fs::exists(socket()));
  EXPECT_FALSE(ipc::send_command(data, "host", "show"));
  // Removing a socket that is already gone must do no harm.
  ipc::remove_command_socket(data, "host");
}

TEST_F(HostServer, ExtraConnectionsAreClosedWhileSixteenAreBusy) {
  std::vector<ipc::ScopedFd> busy;
  // These send nothing and keep their places until they are closed or the two seconds run out, so
  // the pause below has to stay well under that.
  for (int i = 0; i < ipc::kMaxCommandConnections; ++i) busy.push_back(connect_to(socket()));
  // The server picks the busy ones up before the extra one.
  std::this_thread::sleep_for(300ms);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(exchange(socket(), "show"), "");
  // Closed at once: waiting for a busy connection to time out would take longer than this second.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);

  // Ending the busy ones delivers their empty requests; the refused "show" never arrives.
  busy.clear();
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(ipc::send_command(data, "host", "show"));
  const auto requests = recorder.taken();
  // Counts only "show", because the list also holds the empty requests of the closed connections.
  // A 2 would mean that the refused one was delivered after all.
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "show"), 1);
}

TEST_F(HostServer, FloodOfAThousandConnectionsLeavesTheServerServing) {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  // Both ends of a connection are open in this process, so a thousand of them can need about two
  // thousand descriptors. The soft limit is raised to 4096, or to the hard limit where that is
  // lower.
  limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 4096);
  ::setrlimit(RLIMIT_NOFILE, &limit);

  std::vector<ipc::ScopedFd> flood;
  for (int i = 0; i < 1000; ++i) {
    auto fd = ipc::connect_unix(socket());
    // Under such a load a connection may fail, and that is accepted here: only the serving
    // afterwards counts.
    if (fd) {
      ipc::send_all(fd->get(), "sh");
      flood.push_back(std::move(*fd));
    }
  }
  flood.clear();
  // Slots free up at the latest when the idle connections time out.
  bool served = false;
  // Fifty tries with 100 ms between them last about five seconds, longer than the two after which
  // an idle connection is dropped.
  for (int attempt = 0; attempt < 50 && !served; ++attempt) {
    served = ipc::send_command(data, "host", "show");
    if (!served) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(served);
}

TEST(UiServer, ShowOverTheSocketRaisesTheFlag) {
  test_support::FixtureHome home;
  const fs::path data = home.path() / "data";
  ASSERT_TRUE(ipc::start_ui_command_server(data, ipc::kUiRole).has_value());
  // The flag belongs to the process, so one left by an earlier test is cleared first.
  ipc::take_show_request();
  // Acknowledged, yet without effect: the answer confirms delivery, not that the command is known.
  // The match is case-sensitive, while the line ending sent below is ignored.
  EXPECT_TRUE(ipc::send_command(data, "ui", "Show"));
  EXPECT_FALSE(ipc::take_show_request());
  EXPECT_TRUE(ipc::send_command(data, "ui", "show\r\n"));
  EXPECT_TRUE(ipc::take_show_request());
}

TEST(LongDataHome, SocketInTheTempFolderServesAndCarriesTheHashedName) {
  test_support::FixtureHome home;
  // A folder name of 120 characters alone is longer than the path a Unix socket address can hold,
  // about a hundred bytes, so the socket cannot lie in the run folder.
  const fs::path data = home.path() / std::string(120, 'd');
  Recorder recorder;
  ASSERT_TRUE(ipc::start_host_command_server(data, ipc::kHostLockRole, recorder.handler()));
  const fs::path socket = ipc::command_socket_path(data, "host").value();
  // The hash of the data path keeps apart data folders whose sockets share the temporary folder.
  EXPECT_EQ(socket.filename(), "hv-" + ipc::fnv1a64_hex(data.native()) + "-host.sock");
  EXPECT_FALSE(fs::exists(data / "run" / "host.sock"));
  EXPECT_TRUE(ipc::send_command(data, "host", "quit"));
  EXPECT_EQ(recorder.taken(), std::vector<std::string>{"quit"});
  ipc::remove_command_socket(data, "host");
  EXPECT_FALSE(fs::exists(socket));
}

// Gives both roles one form: the UI server takes no handler, and the host's accepts whatever it
// gets.
std::expected<void, std::string> start_server(const fs::path& data, std::string_view role) {
  if (role == ipc::kUiRole) return ipc::start_ui_command_server(data, role);
  return ipc::start_host_command_server(data, role, [](std::string_view) { return true; });
}

// A second launch, or a test that waits for the file, sends the moment the socket appears.
TEST(CommandSocket, EitherRoleAnswersOnceItAppears) {
  test_support::FixtureHome home;
  for (const std::string_view role : {ipc::kHostRole, ipc::kUiRole}) {
    // A gap between the file appearing and the server listening would be short and seldom hit,
    // hence fifty rounds, each with a new folder.
    for (int round = 0; round < 50 && !HasFailure(); ++round) {
      SCOPED_TRACE(std::string(role) + " round " + std::to_string(round));
      const fs::path data = home.path() / (std::string(role) + std::to_string(round));
      const fs::path socket = ipc::command_socket_path(data, role).value();
      std::expected<void, std::string> started;
      // Ends the wait below if the start fails and no socket ever appears.
      std::atomic<bool> returned{false};
      std::thread server([&] {
        started = start_server(data, role);
        returned = true;
      });
      while (!fs::exists(socket) && !returned) std::this_thread::yield();
      EXPECT_TRUE(ipc::send_command(data, role, "show"));
      // Joined before `started` is read, since the thread writes it without a lock. The assertion
      // must also come later: leaving the scope with the thread still joinable would end the whole
      // process.
      server.join();
      ASSERT_TRUE(started) << started.error();
    }
  }
}

TEST(SendCommand, NobodyListeningIsFalse) {
  test_support::FixtureHome home;
  EXPECT_FALSE(ipc::send_command(home.path() / "data", "host", "show"));
}

TEST_F(HostServer, ClientOfAnotherUserIsRefused) {
  const fs::path log = test_support::use_test_data_home() / "logs" / "desktop.log";
  if (socket().parent_path() != data / "run") {
    GTEST_SKIP() << "a long checkout path puts the socket in the private temporary folder, "
                    "which no other user can reach";
  }
  // Let the other user reach the socket, so that only the peer check stands in the way.
  for (fs::path dir = data / "run"; dir != home.path().parent_path(); dir = dir.parent_path()) {
    ::chmod(dir.c_str(), 0711);
  }
  ::chmod(socket().c_str(), 0666);
  sys::Child other = start_testctl_as_nobody({"sock", socket(), "quit"});
  // The handler would accept "quit", so this "err" comes from the check of the peer, made before
  // the request is handed on.
  EXPECT_EQ(read_to_end(other.stdout_fd()), "err\n");
  EXPECT_TRUE(other.wait().value().success());
  EXPECT_TRUE(recorder.taken().empty());
  std::ifstream lines(log);
  const std::string logged((std::istreambuf_iterator<char>(lines)), {});
  EXPECT_NE(logged.find("命令通道拒绝了其他用户的连接(uid 65534)"), std::string::npos) << logged;

  // The same request on the same socket from our own user passes, which shows that the user made
  // the difference.
  sys::Child same = start_testctl({"sock", socket(), "quit"});
  EXPECT_EQ(read_to_end(same.stdout_fd()), "ok\n");
  EXPECT_EQ(recorder.taken(), std::vector<std::string>{"quit"});
}

TEST(ConnectionThread, FailureToStartClosesTheConnectionAndServingGoesOn) {
  test_support::FixtureHome home;
  const fs::path data = home.path() / "data";
  fs::create_directories(data);
  // Thread limits bind only other users than root.
  for (const fs::path& dir : {home.path(), data}) {
    // The server below runs as user 65534 and has to create its socket and its log in these
    // folders. Giving them away takes root.
    ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0) << dir;
  }

  sys::Child server = start_testctl_as_nobody({"serve", data});
  const std::string serving = read_line(server.stdout_fd());
  ASSERT_TRUE(serving.starts_with("serving ")) << serving;
  // Skips the 8 characters of "serving " and leaves the path.
  const std::string socket = serving.substr(8);

  sys::Child refused = start_testctl_as_nobody({"sock", socket, "show"});
  // No thread can be started for this connection yet, so it is closed without even an "err".
  EXPECT_EQ(read_to_end(refused.stdout_fd()), "");
  EXPECT_TRUE(refused.wait().value().success());

  ASSERT_EQ(::write(server.stdin_fd(), "relax\n", 6), 6);
  // Waits for the answer before connecting again; otherwise the next client could still meet the
  // old limit.
  EXPECT_EQ(read_line(server.stdout_fd()), "relaxed");
  sys::Child served = start_testctl_as_nobody({"sock", socket, "show"});
  EXPECT_EQ(read_to_end(served.stdout_fd()), "ok\n");
  // The same process serves again after the failure, and this line shows that the request got as
  // far as its handler.
  EXPECT_EQ(read_line(server.stdout_fd()), "request show");

  std::ifstream lines(data / "logs" / "desktop.log");
  const std::string logged((std::istreambuf_iterator<char>(lines)), {});
  EXPECT_NE(logged.find("命令通道无法为连接启动线程,已关闭该连接"), std::string::npos) << logged;
}

}  // namespace
