/*
 * Implements what the update tests share: a routed HTTPS server, a port that never answers, a fake
 * installation, a private temporary folder and a builder of test images. Most of it works by
 * scope: constructing an object changes the process or opens a socket, and destroying it undoes
 * that.
 */
#include "update_fixture.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "support/data_home.hpp"
#include "update/app_bundle.hpp"
#include "update/minisign.hpp"

namespace fs = std::filesystem;

namespace update_test {
fs::path other_signing_key(const fs::path& dir) {
  fs::create_directories(dir);
  // -W leaves the secret key without a password, so nothing prompts for one, and -f overwrites a
  // pair from an earlier call.
  test_support::run_to_end("/usr/bin/minisign",
                           {"-G", "-W", "-f", "-p", dir / "other.pub", "-s", dir / "other.key"});
  return dir / "other.key";
}

namespace {
fs::path own_temp_dir() {
  const fs::path dir = test_support::use_test_data_home().parent_path() / "tmp";
  fs::create_directories(dir);
  return dir;
}
}  // namespace

OwnTempDir::OwnTempDir() : variable_("TMPDIR", own_temp_dir().c_str()) {}

// Reads the file afresh on each call. A missing file gives an empty list, so a count can be taken
// before anything is logged.
std::vector<std::string> log_lines() {
  std::ifstream in(test_support::use_test_data_home() / "logs" / "desktop.log");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Non-blocking, so that connected() returns at once when nobody has come.
SilentPort::SilentPort() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  auto* raw = reinterpret_cast<sockaddr*>(&address);
  // The zeroed port lets the system pick a free one, and getsockname then writes the choice back
  // into address.
  if (::bind(fd_, raw, size) != 0 || ::listen(fd_, 8) != 0 || ::getsockname(fd_, raw, &size) != 0)
    throw std::runtime_error("no local port");
  port_ = ntohs(address.sin_port);
}

SilentPort::~SilentPort() { ::close(fd_); }

std::string SilentPort::url(const std::string& target) const {
  return "http://127.0.0.1:" + std::to_string(port_) + target;
}

bool SilentPort::connected() const {
  // Takes one connection off the queue, so after a single visitor a second call returns false.
  const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

ScriptedFeedServer::ScriptedFeedServer() {
  // The handler holds its own references to the lock and the table, so they last as long as the
  // server can call it.
  server_ = std::make_unique<test_support::HttpsTestServer>(
      [mutex = mutex_, routes = routes_](const test_support::HttpsRequest& request,
                                         test_support::ReplyWriter& reply) {
        ReplyScript script;
        {
          std::lock_guard lock(*mutex);
          const auto found = routes->find(request.target);
          // The script is copied under the lock and run after it is released, so a slow reply does
          // not hold up route() or other requests.
          if (found != routes->end()) script = found->second;
        }
        if (script) {
          script(reply);
        } else {
          reply.write(test_support::http_reply(404, ""));
        }
      });
}

void ScriptedFeedServer::route(const std::string& target, std::string raw_reply) {
  route(target,
        [raw = std::move(raw_reply)](test_support::ReplyWriter& reply) { reply.write(raw); });
}

// Replaces an earlier script for the same target, and may be called while the server is running.
void ScriptedFeedServer::route(const std::string& target, ReplyScript script) {
  std::lock_guard lock(*mutex_);
  (*routes_)[target] = std::move(script);
}

FakeInstall::FakeInstall(const std::string& folder_name) {
  root_ = test_support::use_test_data_home() / folder_name;
  fs::remove_all(root_);
  const fs::path exe = bundle() / "Contents" / "MacOS" / "halvane";
  fs::create_directories(exe.parent_path());
  std::ofstream(exe) << "#!/bin/sh\n";
  update::set_executable_for_tests(exe);
}

FakeInstall::~FakeInstall() {
  // Cleared before the files go, so the updater is not left with a path that no longer exists.
  update::set_executable_for_tests({});
  fs::remove_all(root_);
}

void make_image(const fs::path& image, const fs::path& work, const BundleSpec& spec) {
  const fs::path source = work / "image-source";
  // A bundle from an earlier call may have another name and would otherwise stay beside the new
  // one.
  fs::remove_all(source);
  fs::create_directories(source);
  test_support::make_bundle(source / spec.app_name, spec, work);
  fs::remove(image);
  if (spec.not_an_image) {
    std::ofstream(image) << "not a disk image";
    return;
  }
  test_support::pack_image(image, source, spec.app_name);
}

}  // namespace update_test
