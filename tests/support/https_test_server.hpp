#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace test_support {

struct HttpsRequest {
  std::string method;
  std::string target;                          // "/feed.json"
  std::map<std::string, std::string> headers;  // names in lower case
};

// The raw reply stream of one connection; the handler writes status line, head and body itself,
// so it can announce one length and send another.
class ReplyWriter {
 public:
  explicit ReplyWriter(SSL* ssl) : ssl_(ssl) {}
  // False once the client has gone.
  bool write(std::string_view bytes);
  // Ends the connection with a reset instead of a clean close, as a dropped network does: the
  // client sees the reply broken off wherever it stands.
  void break_off() { broken_off_ = true; }
  bool broken_off() const { return broken_off_; }

 private:
  SSL* ssl_;
  bool broken_off_ = false;
};

// A whole reply: status line, Content-Length, the extra head lines ("Name: value\r\n" each) and
// the body.
std::string http_reply(int status, std::string_view body, std::string_view extra_head = "");

// An HTTPS server on 127.0.0.1 with the certificate of tests/fixtures/update, which only the
// test programs' trust anchors accept. Connections are served one at a time and closed after
// the reply; every request is recorded.
class HttpsTestServer {
 public:
  using Handler = std::function<void(const HttpsRequest&, ReplyWriter&)>;

  explicit HttpsTestServer(Handler handler);
  ~HttpsTestServer();
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  std::string url(std::string_view path) const;
  std::vector<HttpsRequest> requests() const;

 private:
  void serve();
  void serve_connection(int fd);

  Handler handler_;
  SSL_CTX* context_ = nullptr;
  int listener_ = -1;
  int port_ = 0;
  int stop_pipe_[2] = {-1, -1};
  mutable std::mutex mutex_;
  std::vector<HttpsRequest> requests_;
  std::thread thread_;
};

}  // namespace test_support
