#include "host_session.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>

#include "macos/ipc/run_paths.hpp"
#include "support/private_network.hpp"

namespace e2e {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
// "YYYY-MM-DD HH:MM:SS [pid] message" → "message".
std::string message_of(const std::string& line) {
  // Cuts at the first "] ", so brackets inside the message stay. A line without that mark is
  // returned whole.
  const auto close = line.find("] ");
  return close == std::string::npos ? line : line.substr(close + 2);
}

std::string read_request(int stream) {
  std::string request;
  char buffer[4096];
  // Reads until recv returns 0 or fails, so the request is complete only when the client has
  // closed its sending side.
  for (ssize_t got; (got = ::recv(stream, buffer, sizeof buffer, 0)) > 0;) {
    request.append(buffer, static_cast<std::size_t>(got));
  }
  return request;
}
}  // namespace

std::optional<pid_t> recorded_core_pid(const fs::path& data_dir) {
  std::ifstream in(data_dir / "run" / "engine-pids.json");
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // The key with its quotes and colon is six characters long, and stol skips blanks after it:
  // "pid": 4711 gives 4711. A missing file reads as empty text and ends in nullopt too.
  const auto at = text.find("\"pid\":");
  if (at == std::string::npos) return std::nullopt;
  return static_cast<pid_t>(std::stol(text.substr(at + 6)));
}

// Signal 0 delivers nothing and only asks whether the pid exists. Any error but ESRCH, such as
// missing permission, still means that there is a process.
bool process_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

std::optional<sys::ExitStatus> wait_for_exit(sys::Child& child, std::chrono::milliseconds timeout) {
  std::optional<sys::ExitStatus> status;
  const bool ended = eventually(
      [&] {
        // A failed poll ends the waiting as well, so an empty result means either a timeout or
        // that the child could not be polled. On a timeout the child is killed and reaped below,
        // so it does not outlive the call.
        auto polled = child.try_wait();
        if (polled && *polled) status = **polled;
        return !polled || status.has_value();
      },
      timeout);
  if (!ended) {
    (void)child.kill(SIGKILL);
    (void)child.wait();
  }
  return status;
}

void HostSession::SetUp() {
  // Comes first, so that a test without its private network stops before anything is prepared.
  ASSERT_TRUE(test_support::enter_private_network());
  data_dir_ = home_.path() / "data";
  fs::create_directory(data_dir_);
  fs::permissions(data_dir_, fs::perms::owner_all);
  data_home_variable_.emplace("OSTREL_HOME", data_dir_.c_str());
  xdg_data_home_.emplace("XDG_DATA_HOME", nullptr);
  stand_ins_.emplace(home_.path());
}

// A host still running is stopped in order, so that its core and window do not outlive the test.
void HostSession::TearDown() {
  // Tests that have seen their host end reset host_, and there is nothing left to do.
  if (!host_) return;
  (void)host_->kill(SIGTERM);
  if (!wait_for_exit(*host_, 20s)) ADD_FAILURE() << "the host did not stop\n" << log_dump();
}

// Builds a folder with the host and the given core side by side and makes later starts use it. The
// host is a hard link because a symbolic one would resolve back to the original folder. Call it
// once per test and before start(): the links must not exist yet.
void HostSession::use_core(const fs::path& core) {
  const fs::path app = home_.path() / "app";
  fs::create_directories(app);
  fs::create_hard_link(program_, app / "halvane");
  fs::create_symlink(core, app / "halvane-core");
  program_ = app / "halvane";
}

sys::Child HostSession::start(const std::vector<std::string>& args, sys::Stdio err) {
  sys::SpawnOptions options;
  options.program = program_;
  options.args = args;
  options.env = env_;
  // Added to the copy, so env_ does not grow with each start.
  options.env.emplace_back("QT_QPA_PLATFORM", "offscreen");
  options.out = sys::Stdio::null;
  options.err = err;
  auto child = sys::spawn(options);
  if (!child) throw std::runtime_error("cannot start halvane: " + child.error().message());
  return std::move(*child);
}

void HostSession::start_host_with_window() {
  host_.emplace(start({}));
  // The log line says only that the window process was started; its socket shows that it is ready
  // for commands.
  ASSERT_TRUE(wait_for_log("界面进程已启动(pid ")) << log_dump();
  ASSERT_TRUE(eventually([&] { return fs::exists(socket_path("ui")); })) << log_dump();
}

std::vector<std::string> HostSession::log_messages() const {
  // A test may have planted a link or FIFO there; only the host's own file is read.
  const fs::path log = data_dir_ / "logs" / "desktop.log";
  // symlink_status does not follow a link, and a FIFO is turned away before it is opened, which
  // could block for good. No log yet gives an empty list.
  if (!fs::is_regular_file(fs::symlink_status(log))) return {};
  std::ifstream in(log);
  std::vector<std::string> messages;
  for (std::string line; std::getline(in, line);) messages.push_back(message_of(line));
  return messages;
}

std::size_t HostSession::count_log(std::string_view prefix) const {
  const auto messages = log_messages();
  return static_cast<std::size_t>(std::count_if(
      messages.begin(), messages.end(), [&](const auto& m) { return m.starts_with(prefix); }));
}

bool HostSession::wait_for_log(std::string_view prefix, std::size_t count) const {
  // Counts from the beginning of the log, so waiting for a repeated line needs the earlier ones
  // added to the count.
  return eventually([&] { return count_log(prefix) >= count; });
}

std::string HostSession::log_dump() const {
  std::string dump = "desktop.log:\n";
  for (const auto& message : log_messages()) dump += "  " + message + "\n";
  return dump;
}

fs::path HostSession::socket_path(std::string_view role) const {
  return ipc::command_socket_path(data_dir_, role).value();
}

SocketStandIn::SocketStandIn(const fs::path& path) {
  // Listening begins before the thread does, so clients can connect as soon as the constructor
  // returns.
  listener_ = ipc::listen_unix(path, 8).value();
  thread_ = std::thread([this] {
    while (!stopping_) {
      pollfd entry{listener_.get(), POLLIN, 0};
      // Waits at most 50 ms at a time, so that the loop notices stopping_ even when nobody
      // connects.
      if (::poll(&entry, 1, 50) <= 0) continue;
      ipc::ScopedFd stream(::accept(listener_.get(), nullptr, nullptr));
      if (stream.get() < 0) continue;
      std::string request = read_request(stream.get());
      {
        // The request was read before taking the lock, so a slow client does not hold up
        // requests().
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(request));
      }
      (void)ipc::send_all(stream.get(), "ok\n");
    }
  });
}

SocketStandIn::~SocketStandIn() {
  // The flag has to be set before the join, or the loop would not end; the join keeps the thread
  // from using members that are already destroyed.
  stopping_ = true;
  thread_.join();
}

std::vector<std::string> SocketStandIn::requests() const {
  // Returns a copy made under the lock, which the caller can read while more requests arrive.
  std::lock_guard lock(mutex_);
  return requests_;
}

}  // namespace e2e
