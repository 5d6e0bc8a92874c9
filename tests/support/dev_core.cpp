#include "dev_core.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace test_support {

bool core_port_answers() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(7616);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

std::filesystem::path DevCore::program() {
  return std::filesystem::path(HALVANE_BIN_DIR) / "halvane-core";
}

DevCore::DevCore(std::filesystem::path data_dir, std::vector<std::string> extra_args)
    : data_dir_(std::move(data_dir)) {
  std::vector<std::string> args = {
      "--data-dir", data_dir_.string(),    "--require-datadir-protocol",
      "1",          "--datadir-budget-ms", "3000"};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  sys::SpawnOptions options;
  options.program = program();
  options.args = std::move(args);
  auto child = sys::spawn(options);
  if (!child) return;
  child_.emplace(std::move(*child));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    auto status = child_->try_wait();
    if (!status || *status) return;
    if (core_port_answers()) {
      ready_ = true;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

DevCore::~DevCore() {
  if (child_) stop();
}

std::string DevCore::token() const {
  std::ifstream file(data_dir_ / "local_api_token");
  std::string token;
  file >> token;
  return token;
}

sys::ExitStatus DevCore::stop() {
  if (!child_) return {};
  (void)child_->kill(SIGTERM);
  auto status = child_->wait();
  child_.reset();
  return status ? *status : sys::ExitStatus{-1, 0};
}

sys::ExitStatus run_dev_core(const std::vector<std::string>& args) {
  sys::SpawnOptions options;
  options.program = DevCore::program();
  options.args = args;
  options.err = sys::Stdio::null;
  auto child = sys::spawn(options);
  if (!child) return {-1, 0};
  auto status = child->wait();
  return status ? *status : sys::ExitStatus{-1, 0};
}

}  // namespace test_support
