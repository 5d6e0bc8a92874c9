/*
 * Runs a small TCP server on loopback port 7616 so that tests can exercise real sockets. One
 * background thread accepts a connection, reads the request, records it under the mutex, lets the
 * answer function write, and closes it before taking the next.
 */
#include "scripted_peer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace api_test {
namespace {

std::string read_request(int fd) {
  std::string request;
  char buffer[4096];
  for (;;) {
    const auto head_end = request.find("\r\n\r\n");
    if (head_end != std::string::npos) {
      const auto length_at = request.find("Content-Length: ");
      // Without the header length_at is npos, which is not below head_end, so the body length is
      // 0. The 16 skips "Content-Length: ".
      const std::size_t length =
          length_at < head_end ? std::stoul(request.substr(length_at + 16)) : 0;
      if (request.size() >= head_end + 4 + length) return request;
    }
    const auto got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) return request;
    request.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

// Loops because send may take only part of the bytes; MSG_NOSIGNAL turns a closed connection into
// an error return instead of a SIGPIPE that would end the test process.
void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

ScriptedPeer::ScriptedPeer(Answer answer) : answer_(std::move(answer)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(7616);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0) {
    throw std::runtime_error("scripted peer cannot listen on 127.0.0.1:7616");
  }
  // Started last, once the socket is listening, so a client can connect as soon as the constructor
  // returns.
  thread_ = std::thread([this] { serve(); });
}

ScriptedPeer::~ScriptedPeer() {
  stopping_ = true;
  // The thread still uses the listener, so it is joined before the close; a running answer delays
  // this.
  thread_.join();
  ::close(listener_);
}

std::vector<std::string> ScriptedPeer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void ScriptedPeer::serve() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    // The 50 ms limit lets the loop notice `stopping_` even when nobody connects.
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const auto request = read_request(fd);
    {
      // Recorded before answering, so a test that has its reply will find the request in
      // requests().
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    answer_(fd, request);
    ::close(fd);
  }
}

ScriptedPeer::Answer ScriptedPeer::reply(std::string bytes) {
  return [bytes = std::move(bytes)](int fd, const std::string&) { write_all(fd, bytes); };
}

ScriptedPeer::Answer ScriptedPeer::reply_then_stall(std::string bytes,
                                                    std::chrono::milliseconds stall) {
  return [bytes = std::move(bytes), stall](int fd, const std::string&) {
    write_all(fd, bytes);
    // Sleeping here holds the connection open, as it is closed only after the answer returns.
    std::this_thread::sleep_for(stall);
  };
}

}  // namespace api_test
