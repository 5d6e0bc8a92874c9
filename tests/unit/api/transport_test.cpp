/*
 * Runs the HTTP client against a real socket on the loopback address, where a scripted peer plays
 * the core. Each test first gets a network and a token file of its own, then starts a peer and
 * calls send_request, request_json or request_record. It compares the bytes the peer received, the
 * value or ApiError that came back, and what the log holds. The remembered token and the refresh
 * flag live outside the fixture, so tests that depend on them set or clear them first.
 */
#include "api/transport.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "api/request.hpp"
#include "api/status.hpp"
#include "api/token.hpp"
#include "api_home.hpp"
#include "base/api_error_message.hpp"
#include "scripted_peer.hpp"
#include "support/private_network.hpp"

namespace api {
namespace {

using api_test::ApiHome;
using api_test::ScriptedPeer;
using namespace std::chrono_literals;

// Ends after a header line, without the blank line, so that a case can add further headers before
// "\r\n" closes the head.
const std::string kOkHead = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";

class Transport : public ::testing::Test {
 protected:
  // The client connects to the fixed port 7616, so the private network has to be in place before a
  // peer listens. A failed assertion here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(test_support::enter_private_network());
    home_.write_token("tok-1\n");
  }
  ApiHome home_;
};

TEST_F(Transport, WritesTheRequestByteForByte) {
  ScriptedPeer peer(ScriptedPeer::reply(kOkHead + "\r\n{\"allow_commands\":false}"));
  auto put = send_request("PUT", "/v1/policy", Json{{"allow_commands", false}}, 5);
  ASSERT_TRUE(put.has_value());
  EXPECT_EQ(put->status, 200);
  auto get = send_request("GET", "/v1/status", std::nullopt, 5);
  ASSERT_TRUE(get.has_value());

  const auto requests = peer.requests();
  ASSERT_EQ(requests.size(), 2u);
  // The length counts the bytes of the compact JSON: {"allow_commands":false} has 24. Without a
  // body the length is 0 and there is no Content-Type.
  EXPECT_EQ(requests[0],
            "PUT /v1/policy HTTP/1.1\r\nHost: 127.0.0.1:7616\r\nAuthorization: Bearer tok-1\r\n"
            "Accept: application/json\r\nConnection: close\r\nContent-Length: 24\r\n"
            "Content-Type: application/json\r\n\r\n{\"allow_commands\":false}");
  EXPECT_EQ(requests[1],
            "GET /v1/status HTTP/1.1\r\nHost: 127.0.0.1:7616\r\nAuthorization: Bearer tok-1\r\n"
            "Accept: application/json\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
}

TEST_F(Transport, RepliesAsTheCoreMaySendThem) {
  struct Case {
    const char* name;
    ScriptedPeer::Answer answer;
    std::string body;  // what request_json makes of it
  };
  std::vector<Case> cases;
  // The chunks of 7 and 3 bytes are joined before parsing, which gives {"a":1}[1] and must be
  // refused; reading the first chunk alone would wrongly succeed.
  cases.push_back({"chunked",
                   ScriptedPeer::reply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                       "7\r\n{\"a\":1}\r\n3\r\n[1]\r\n0\r\n\r\n"),
                   ""});
  cases.push_back(
      {"no length", ScriptedPeer::reply(kOkHead + "\r\n{\"ok\":true}"), R"({"ok":true})"});
  // The head announces 2 bytes and 11 arrive. All of them are read, as the end of the connection
  // ends the reply, not the announced length.
  cases.push_back({"length ignored",
                   ScriptedPeer::reply(kOkHead + "Content-Length: 2\r\n\r\n{\"ok\":true}"),
                   R"({"ok":true})"});
  for (auto& c : cases) {
    ScriptedPeer peer(std::move(c.answer));
    auto value = request_json("GET", "/v1/x", std::nullopt, 5);
    if (c.body.empty()) {
      EXPECT_EQ(value.error().code, "decode") << c.name;  // {"a":1}[1] is two values
    } else {
      ASSERT_TRUE(value.has_value()) << c.name;
      EXPECT_EQ(value->dump(), c.body) << c.name;
    }
  }
}

TEST_F(Transport, FailuresOfThePeer) {
  struct Case {
    const char* name;
    ScriptedPeer::Answer answer;
    ApiError error;
    // Left empty, it means the log must stay empty, not that the log goes unchecked.
    std::string logged = {};
    // The whole exchange must end within it.
    std::uint64_t read_timeout_secs = 1;
  };
  const auto io = ApiError::make("io", "与后台服务通信失败，请稍后重试。");
  std::vector<Case> cases;
  // {} is already complete JSON, but the peer keeps the connection open for 2.5 s, so the 1 s
  // limit ends the read.
  cases.push_back({"stalls past the read time-out",
                   ScriptedPeer::reply_then_stall(kOkHead + "\r\n{}", 2500ms), io,
                   "本机 API 读取失败："});
  // A byte every 200 ms would keep resetting a limit on each single read. Only a deadline for the
  // whole exchange stops this peer after 1 s.
  cases.push_back({"drips a byte at a time",
                   [](int fd, const std::string&) {
                     api_test::write_all(fd, kOkHead + "\r\n");
                     const auto until = std::chrono::steady_clock::now() + 4s;
                     while (std::chrono::steady_clock::now() < until) {
                       // The send fails once the client has hung up, which ends the loop early.
                       // MSG_NOSIGNAL turns the broken connection into an error result instead of
                       // a SIGPIPE that would kill the test.
                       if (::send(fd, " ", 1, MSG_NOSIGNAL) != 1) return;
                       std::this_thread::sleep_for(200ms);
                     }
                   },
                   io, "本机 API 读取失败："});
  // 104857600 bytes are announced against a limit of 67108864, and hardly any are sent. The logged
  // reason shows that the announcement alone is enough to refuse, before the time-out.
  cases.push_back({"announces more than the limit, then waits",
                   ScriptedPeer::reply_then_stall(
                       kOkHead + "Content-Length: 104857600\r\n\r\n{\"runtime\":\"", 2500ms),
                   io, "本机 API 读取失败：reply larger than 67108864 bytes"});
  // The list has 10,001 items and is never closed. The expected code is decode, not io, so the
  // reader must give up while the bytes arrive; waiting for the end would run into the 1 s limit.
  cases.push_back({"a list longer than any reply, still arriving",
                   [](int fd, const std::string&) {
                     std::string list = kOkHead + "\r\n{\"jobs\":[{}";
                     for (int i = 0; i < 10'000; ++i) list += ",{}";
                     api_test::write_all(fd, list);
                     std::this_thread::sleep_for(2500ms);
                   },
                   ApiError::make("decode", "后台服务返回的内容无法识别，请稍后重试。"),
                   "本机 API 解析响应失败：列表长于任何真实回复"});
  // 40 bytes are announced but the text breaks off inside a string. The close counts as the end of
  // the reply, so this is a decode error and not an io one, and nothing is logged.
  cases.push_back({"closes mid-body",
                   ScriptedPeer::reply(kOkHead + "Content-Length: 40\r\n\r\n{\"runtime\":\"re"),
                   ApiError::make("decode", "后台服务返回的内容无法识别，请稍后重试。")});
  cases.push_back({"closes before the head ends", ScriptedPeer::reply("HTTP/1.1 200 OK\r\n"),
                   ApiError::make("io", "后台服务返回的内容无法识别，请稍后重试。")});
  // No length is announced, so the limit must also hold for the bytes counted on arrival. The 60 s
  // leave time for 64 of the 70 blocks to pass, so that size and not time ends the read.
  cases.push_back({"sends 70 MiB",
                   [](int fd, const std::string&) {
                     api_test::write_all(fd, kOkHead + "\r\n\"");
                     const std::string block(1 << 20, 'x');
                     for (int i = 0; i < 70; ++i) api_test::write_all(fd, block);
                   },
                   io, "本机 API 读取失败：reply larger than 67108864 bytes", 60});
  cases.push_back({"error reply with a code",
                   ScriptedPeer::reply("HTTP/1.1 404 Not Found\r\n\r\n"
                                       "{\"error\":{\"code\":\"not_found\",\"message\":\"没有\"}}"),
                   ApiError{"not_found", text::api_error_message(404, "not_found", "没有"), 404}});
  // A null code falls back to "error" with the general message, while the status stays 400.
  cases.push_back(
      {"error reply without a text code",
       ScriptedPeer::reply("HTTP/1.1 400 Bad\r\n\r\n{\"error\":{\"code\":null}}"),
       ApiError{"error", text::api_error_message(400, "error", "操作没有成功，请稍后再试。"),
                400}});
  // Without JSON the code is made from the status, giving http_502, and the body serves as the
  // message text.
  cases.push_back(
      {"error reply that is not JSON",
       ScriptedPeer::reply("HTTP/1.1 502 Bad Gateway\r\n\r\n<html>Bad Gateway</html>"),
       ApiError{"http_502", text::api_error_message(502, "http_502", "<html>Bad Gateway</html>"),
                502}});
  for (auto& c : cases) {
    // The log is checked for each case by itself, so the lines of the case before must go.
    std::filesystem::remove(home_.log_path());
    ScriptedPeer peer(std::move(c.answer));
    auto value = request_json("GET", "/v1/status", std::nullopt, c.read_timeout_secs);
    ASSERT_FALSE(value.has_value()) << c.name;
    EXPECT_EQ(value.error(), c.error) << c.name;
    if (c.logged.empty()) {
      EXPECT_EQ(home_.log_text(), "") << c.name;
    } else {
      EXPECT_NE(home_.log_text().find(c.logged), std::string::npos) << c.name;
    }
  }
}

TEST_F(Transport, EndedSessionSetsTheRefreshFlag) {
  // The flag is shared by the whole process: it is cleared first so that only this reply can set
  // it, and the exchange below clears it again for later tests.
  status_refresh_wanted.store(false);
  ScriptedPeer peer(ScriptedPeer::reply(
      "HTTP/1.1 401 "
      "Unauthorized\r\n\r\n{\"error\":{\"code\":\"session_invalid\",\"message\":\"x\"}}"));
  auto value = request_json("GET", "/v1/account", std::nullopt, 5);
  EXPECT_EQ(value.error().code, "session_invalid");
  EXPECT_EQ(value.error().status, 401);
  EXPECT_TRUE(status_refresh_wanted.exchange(false));
  // An ended session is not retried, unlike a refused local token, which is tried a second time.
  EXPECT_EQ(peer.requests().size(), 1u);
}

// A refused token makes the client read the file again and repeat the request once. While the file
// still holds tok-1 that makes two requests and the error is returned. After the file changes, the
// third request still carries the remembered tok-1, and its refusal leads to the fourth with
// tok-2.
TEST_F(Transport, StaleTokenIsReadAgainFromTheFile) {
  ScriptedPeer peer([](int fd, const std::string& request) {
    if (request.find("Bearer tok-2\r\n") != std::string::npos) {
      api_test::write_all(fd, "HTTP/1.1 200 OK\r\n\r\n{\"ok\":true}");
    } else {
      api_test::write_all(fd,
                          "HTTP/1.1 401 Unauthorized\r\n\r\n"
                          "{\"error\":{\"code\":\"local_token_invalid\",\"message\":\"x\"}}");
    }
  });
  ASSERT_EQ(request_json("GET", "/v1/status", std::nullopt, 5).error().code, "local_token_invalid");
  EXPECT_EQ(peer.requests().size(), 2u);

  home_.write_token("tok-2");
  auto value = request_json("GET", "/v1/status", std::nullopt, 5);
  ASSERT_TRUE(value.has_value());
  ASSERT_EQ(peer.requests().size(), 4u);
  EXPECT_NE(peer.requests()[2].find("Bearer tok-1\r\n"), std::string::npos);
  EXPECT_NE(peer.requests()[3].find("Bearer tok-2\r\n"), std::string::npos);
}

TEST_F(Transport, NoTokenMeansNothingIsSent) {
  ScriptedPeer peer(ScriptedPeer::reply("HTTP/1.1 200 OK\r\n\r\n{}"));
  // White space alone, a space inside and an empty file all count as no token.
  for (const char* token : {" \n", "a b", ""}) {
    home_.write_token(token);
    // Without this the client could go on using a token it remembers and never look at the file.
    forget_local_api_token();
    auto value = request_json("GET", "/v1/status", std::nullopt, 5);
    EXPECT_EQ(value.error(),
              ApiError::make("core_unavailable", "Halvane 后台服务还没准备好，请稍候。"))
        << token;
  }
  std::filesystem::remove(home_.data_dir() / "local_api_token");
  EXPECT_EQ(request_json("GET", "/v1/status").error().code, "core_unavailable");
  // The peer was listening all along, so an empty list proves that the client held back by itself.
  EXPECT_TRUE(peer.requests().empty());

  // No call to forget the token is needed here: having found none is not remembered, so the next
  // request finds the new file.
  home_.write_token("tok-3");
  EXPECT_TRUE(request_json("GET", "/v1/status", std::nullopt, 5).has_value());
}

// No peer is started, so the connection is refused. The code is the same as for a missing token,
// but the message differs.
TEST_F(Transport, NobodyListening) {
  auto value = send_request("GET", "/v1/status", std::nullopt, 5);
  EXPECT_EQ(value.error(),
            ApiError::make("core_unavailable", "连不上 Halvane 后台服务，请稍后重试。"));
}

TEST_F(Transport, PasswordsNeverReachTheLog) {
  const std::string secret = "pw-7f3a9c-secret";
  const Json body{{"email", "a@example.com"}, {"password", secret}};
  // Sends back whatever followed the blank line of the request, 4 bytes past its start, so the
  // password returns inside the reply. With the tail "}" it becomes
  // {"runtime":{"email":…,"password":…}}, an object that Status cannot take as its runtime.
  const auto echo = [](std::string head, std::string tail = "") -> ScriptedPeer::Answer {
    return [head = std::move(head), tail = std::move(tail)](int fd, const std::string& request) {
      api_test::write_all(fd, head + request.substr(request.find("\r\n\r\n") + 4) + tail);
    };
  };
  struct Case {
    const char* name;
    ScriptedPeer::Answer answer;
  };
  std::vector<Case> cases;
  cases.push_back({"read time-out", ScriptedPeer::reply_then_stall(kOkHead + "\r\n{}", 2500ms)});
  cases.push_back({"body echoed into a record", echo(kOkHead + "\r\n{\"runtime\":", "}")});
  cases.push_back({"body echoed into an error", echo("HTTP/1.1 400 Bad\r\n\r\n")});
  cases.push_back({"body echoed as text", echo("HTTP/1.1 500 Oops\r\n\r\nfailed: ")});
  for (auto& c : cases) {
    ScriptedPeer peer(std::move(c.answer));
    auto status = request_record<Status>("POST", "/v1/auth/login", body, 1);
    EXPECT_FALSE(status.has_value()) << c.name;
    EXPECT_EQ(status.error().message.find(secret), std::string::npos) << c.name;
  }
  const auto log = home_.log_text();
  // These two lines must be present, otherwise the missing secret could simply mean that nothing
  // was logged.
  EXPECT_NE(log.find("本机 API 读取失败："), std::string::npos);
  EXPECT_NE(log.find("本机 API 解析响应失败："), std::string::npos);
  EXPECT_EQ(log.find(secret), std::string::npos) << log;
}

// A process of another user listening on the core's port could be anything; it gets no token.
TEST_F(Transport, ListenerOfAnotherUserGetsNothing) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    // The group has to change first, since after giving up the user id the process may no longer
    // change its group. The child leaves through _exit, so it does not run the parent's exit
    // handlers.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(7616);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 4) != 0) {
      ::_exit(1);
    }
    (void)!::write(ready[1], "x", 1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char signal = 0;
  // Waits until the child listens. If the child fails early, no write end of the pipe is left
  // open, so read returns 0 instead of blocking for ever.
  const bool listening = ::read(ready[0], &signal, 1) == 1;
  if (listening) {
    auto value = send_request("GET", "/v1/status", std::nullopt, 5);
    // The caller sees the same error as when nobody listens.
    EXPECT_EQ(value.error(),
              ApiError::make("core_unavailable", "连不上 Halvane 后台服务，请稍后重试。"));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // Skipping comes last, because it leaves the function and the child must be killed and reaped
  // before that.
  if (!listening) GTEST_SKIP() << "cannot listen as another user here";
}

}  // namespace
}  // namespace api
