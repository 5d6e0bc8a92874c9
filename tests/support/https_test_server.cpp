/*
 * Runs a small TLS server on one background thread. For each connection it finishes the handshake,
 * parses the request head, records it and lets the handler write the raw reply. The recorded list
 * is shared with the test's threads under a mutex, and a pipe wakes the thread when the server is
 * destroyed.
 */
#include "https_test_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <optional>
#include <stdexcept>

namespace test_support {
namespace {
const std::string kTlsFixtures = std::string(HALVANE_SOURCE_DIR) + "/tests/fixtures/update/";

std::string lower(std::string text) {
  // tolower is undefined for negative values, so each character is passed as unsigned char.
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(" \t\r") - first + 1));
}

// The request head up to its blank line; none when the client sent no whole head.
std::optional<HttpsRequest> read_request(SSL* ssl) {
  std::string head;
  char buffer[4096];
  // The blank line may arrive split over two reads, so the search runs over all the text gathered
  // so far.
  while (head.find("\r\n\r\n") == std::string::npos) {
    const int got = SSL_read(ssl, buffer, sizeof buffer);
    // A closed connection, an error and a read timeout all give a result of zero or less. The size
    // limit stops a head that never ends.
    if (got <= 0 || head.size() > 64 * 1024) return std::nullopt;
    head.append(buffer, static_cast<std::size_t>(got));
  }
  HttpsRequest request;
  std::string_view rest(head);
  const auto line_end = rest.find("\r\n");
  const std::string_view line = rest.substr(0, line_end);
  const auto space = line.find(' ');
  request.method = std::string(line.substr(0, space));
  // The target lies between the first and last space: in "GET /feed.json HTTP/1.1" these are at 3
  // and 14, so 14 - 3 - 1 = 10 characters are taken from position 4.
  request.target = std::string(line.substr(space + 1, line.rfind(' ') - space - 1));
  rest.remove_prefix(line_end + 2);
  // The head is known to hold a blank line, so this loop always meets its end. A request without
  // headers skips it at once.
  while (!rest.starts_with("\r\n")) {
    const auto end = rest.find("\r\n");
    const std::string_view header = rest.substr(0, end);
    const auto colon = header.find(':');
    if (colon != std::string_view::npos) {
      // When a header is repeated, the last value wins.
      request.headers[lower(std::string(header.substr(0, colon)))] =
          trimmed(header.substr(colon + 1));
    }
    rest.remove_prefix(end + 2);
  }
  return request;
}
}  // namespace

bool ReplyWriter::write(std::string_view bytes) {
  while (!bytes.empty()) {
    // SSL_write takes its length as an int, so a large body goes out in pieces of at most 1 MiB.
    const int sent = SSL_write(ssl_, bytes.data(),
                               static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20)));
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

std::string http_reply(int status, std::string_view body, std::string_view extra_head) {
  return "HTTP/1.1 " + std::to_string(status) +
         " X\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
         std::string(extra_head) + "\r\n" + std::string(body);
}

HttpsTestServer::HttpsTestServer(Handler handler) : handler_(std::move(handler)) {
  // A client that hangs up mid-reply must not end the test process.
  std::signal(SIGPIPE, SIG_IGN);
  context_ = SSL_CTX_new(TLS_server_method());
  if (context_ == nullptr ||
      SSL_CTX_use_certificate_chain_file(context_, (kTlsFixtures + "tls-server.pem").c_str()) !=
          1 ||
      SSL_CTX_use_PrivateKey_file(context_, (kTlsFixtures + "tls-server.key").c_str(),
                                  SSL_FILETYPE_PEM) != 1) {
    throw std::runtime_error("test TLS context");
  }
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays zero, so the system picks a free one and getsockname reads it back for url().
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::pipe2(stop_pipe_, O_CLOEXEC) != 0) {
    throw std::runtime_error("test HTTPS listener");
  }
  port_ = ntohs(address.sin_port);
  // Started last, because serve() uses the listener, the pipe and the TLS context from its first
  // moment.
  thread_ = std::thread([this] { serve(); });
}

HttpsTestServer::~HttpsTestServer() {
  (void)!::write(stop_pipe_[1], "x", 1);
  // The byte in the pipe ends the poll in serve(). The join waits for a connection still being
  // served, and must come before the descriptors and the context it uses are released.
  thread_.join();
  ::close(listener_);
  ::close(stop_pipe_[0]);
  ::close(stop_pipe_[1]);
  SSL_CTX_free(context_);
}

std::string HttpsTestServer::url(std::string_view path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<HttpsRequest> HttpsTestServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void HttpsTestServer::serve() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    // Checked before accepting, so a stop takes precedence over clients still queued.
    if (fds[1].revents != 0) return;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // A client that stays silent for ten seconds makes the read fail, so it cannot hold the only
    // serving thread forever.
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    serve_connection(fd);
    ::close(fd);
  }
}

void HttpsTestServer::serve_connection(int fd) {
  SSL* ssl = SSL_new(context_);
  SSL_set_fd(ssl, fd);
  if (SSL_accept(ssl) == 1) {
    if (auto request = read_request(ssl)) {
      {
        // Recorded before the handler replies, so a client that has its answer also finds its
        // request in requests(). The lock ends before the handler runs, which may therefore call
        // requests() itself.
        std::lock_guard lock(mutex_);
        requests_.push_back(*request);
      }
      ReplyWriter writer(ssl);
      handler_(*request, writer);
      if (writer.broken_off()) {
        // No TLS close and a zero linger: closing the socket sends a reset.
        const linger reset{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      } else {
        SSL_shutdown(ssl);
      }
    }
  }
  SSL_free(ssl);
  // OpenSSL's error queue belongs to the thread, so what this connection left must not reach the
  // next one.
  ERR_clear_error();
}

}  // namespace test_support
