// halvane-core, the development stand-in for the real core: it takes the command line the host
// gives the core, claims the data folder and serves the local API until SIGTERM.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>

#include "data_folder.hpp"
#include "gateway.hpp"
#include "launch_record.hpp"
#include "options.hpp"
#include "routes.hpp"
#include "server.hpp"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitDataFolderUnusable = 78;
constexpr int kExitTryLater = 75;

// SIGTERM and SIGINT are taken by a thread of their own, which stops the server.
sigset_t stop_signals(bool ignore_term) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  if (ignore_term) {
    ::signal(SIGTERM, SIG_IGN);
  } else {
    sigaddset(&set, SIGTERM);
  }
  return set;
}

class Ticker {
 public:
  explicit Ticker(const devcore::Routes& routes)
      : thread_([this, &routes] {
          std::unique_lock lock(mutex_);
          while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; })) {
            lock.unlock();
            for (const auto& tick : routes.ticks()) tick();
            lock.lock();
          }
        }) {}
  ~Ticker() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  auto options = devcore::parse_options(std::vector<std::string>(argv + 1, argv + argc));
  if (!options) {
    std::cerr << "halvane-core: " << options.error() << '\n';
    return kExitUsage;
  }
  devcore::record_launch(options->data_dir, argc, argv);
  if (options->exit_with) return *options->exit_with;

  // A local MCP command that quits before reading its input must not end the core.
  ::signal(SIGPIPE, SIG_IGN);
  const auto signals = stop_signals(options->ignore_term);
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  auto folder = devcore::DataFolder::claim(options->data_dir, options->datadir_budget_ms);
  if (!folder) {
    std::cerr << "halvane-core: " << folder.error().second << '\n';
    return folder.error().first == devcore::DataFolder::Failure::Unusable ? kExitDataFolderUnusable
                                                                          : kExitTryLater;
  }
  devcore::set_dev_log_dir(folder->dir());
  devcore::DevState state(folder->dir() / "devcore-state.json");
  devcore::Gateway gateway(state);
  if (!gateway.start()) devcore::dev_log("the loopback gateway could not start");
  devcore::Routes routes(state, folder->dir(), options->simulate, gateway.url());
  devcore::install_all_routes(routes);

  devcore::Server server(routes, folder->token());
  if (!server.bind()) {
    devcore::dev_log("127.0.0.1:7616 is taken");
    return kExitTryLater;
  }
  std::thread([&server, &state, signals] {
    int signal = 0;
    ::sigwait(&signals, &signal);
    // Every change is saved when it is made, so a stop that stalls on a busy machine may end
    // the process outright rather than leave the core running.
    std::thread([] {
      std::this_thread::sleep_for(std::chrono::seconds(5));
      devcore::dev_log("development core stopped without draining its connections");
      std::_Exit(0);
    }).detach();
    state.close();
    server.stop();
  }).detach();

  devcore::dev_log("development core serving 127.0.0.1:7616 for " + folder->dir().string());
  Ticker ticker(routes);
  server.serve();
  devcore::dev_log("development core stopped");
  return 0;
}
