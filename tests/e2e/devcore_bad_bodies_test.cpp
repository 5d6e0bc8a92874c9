// Request bodies of every kind and shape, sent to every route of the development core: each gets
// an answer, and the core still answers the status afterwards.
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "api/address.hpp"
#include "api/reply.hpp"
#include "api/socket.hpp"
#include "core_session.hpp"
#include "support/file_text.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Route {
  std::string method;
  std::string path;
};

using test_support::file_text;

// Every route the core installs and every word its handlers use, read from its sources so that
// a route added later is covered too.
std::vector<Route> routes_of_the_core(std::set<std::string>& words) {
  // The white space after the bracket lets a call match when its path stands on the next line. The
  // raw string needs its own delimiter because the pattern contains a bracket followed by a quote,
  // which would end a plain one.
  static const std::regex kRoute(R"re(routes\.(get|post|put|del)\(\s*"([^"]+)")re");
  static const std::regex kWord(R"re("([a-z][a-z_]*)")re");
  // Matches the literal text ([^/]+) inside a route's path, so that /a/([^/]+)/b is requested as
  // /a/x/b.
  static const std::regex kCapture(R"re(\(\[\^/\]\+\))re");
  std::vector<Route> routes;
  for (const auto& entry : fs::directory_iterator(fs::path(HALVANE_SOURCE_DIR) / "devcore")) {
    if (!entry.path().filename().string().starts_with("routes_")) continue;
    const std::string source = file_text(entry.path());
    for (std::sregex_iterator at(source.begin(), source.end(), kRoute), end; at != end; ++at) {
      std::string method = (*at)[1];
      method = method == "del"   ? "DELETE"
               : method == "get" ? "GET"
               : method == "put" ? "PUT"
                                 : "POST";
      routes.push_back({method, std::regex_replace((*at)[2].str(), kCapture, "x")});
    }
    // Takes in quoted lower-case words whether or not they name a field: a surplus name only makes
    // the bodies longer, while a missed field would go untested.
    for (std::sregex_iterator at(source.begin(), source.end(), kWord), end; at != end; ++at) {
      words.insert((*at)[1]);
    }
  }
  return routes;
}

// An object that gives every word the same value.
std::string every_word_as(const std::set<std::string>& words, std::string_view value) {
  std::string body = "{";
  for (const auto& word : words) {
    // The opening brace alone has size 1, so the first word gets no comma: a and b with the value
    // 1 give {"a":1,"b":1}.
    if (body.size() > 1) body += ",";
    body += "\"" + word + "\":" + std::string(value);
  }
  return body + "}";
}

// The first group is broken, of an unexpected type, or extreme in size or depth. The second gives
// all the collected words one value at a time, so a handler that looks for one of them finds it
// with that type.
std::vector<std::string> bad_bodies(const std::set<std::string>& words) {
  const std::string megabyte(1 << 20, 'a');
  std::vector<std::string> bodies = {
      "{}",
      "[]",
      "null",
      "0",
      "-1",
      "true",
      "\"text\"",
      "{",
      "\xff\xfe",
      "[[[]]]",
      "\"" + megabyte + "\"",
      std::string(100'000, '[') + std::string(100'000, ']'),
      "{\"project\":" + std::string(100'000, '{') + "}",
  };
  // The last value is 2 to the power of 64, one more than an unsigned 64-bit integer can hold.
  for (const char* kind : {"null", "1", "-1", "1.5", "true", "\"x\"", "\"\"", "[]", "{}", "[\"x\"]",
                           "{\"a\":1}", "18446744073709551616"}) {
    bodies.push_back(every_word_as(words, kind));
  }
  // The text is cut to 4096 characters because it is repeated for every word; a megabyte for each
  // would make the body enormous.
  bodies.push_back(every_word_as(words, "\"" + megabyte.substr(0, 4096) + "\""));
  return bodies;
}

// The status of the reply, or nothing when the core gave no complete reply.
std::optional<std::uint16_t> send_raw(const Route& route, const std::string& body,
                                      const std::string& token) {
  auto connection = api::Connection::open(api::local_api_address(), 2000ms);
  if (!connection) return std::nullopt;
  connection->set_write_timeout(30s);
  // The request is put together by hand so that a body that is not JSON goes out byte for byte.
  std::string request = route.method + " " + route.path + " HTTP/1.1\r\nHost: 127.0.0.1:7616\r\n";
  // The loop below reads until the other side closes, so the request asks for that. On a
  // connection kept open it would run into the deadline and count as no reply.
  request += "Authorization: Bearer " + token + "\r\nConnection: close\r\n";
  request += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size());
  request += "\r\n\r\n" + body;
  if (!connection->write_all(request)) return std::nullopt;
  std::string bytes;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  for (;;) {
    const auto got = connection->read_some(bytes, 1 << 20, deadline);
    if (!got) return std::nullopt;
    if (*got == 0) break;
  }
  const auto reply = api::parse_reply(bytes);
  if (!reply || reply->status == 0) return std::nullopt;
  return reply->status;
}

class DevCoreBadBodies : public e2e::CoreSession {};

TEST_F(DevCoreBadBodies, EveryRouteAnswersEveryBodyAndTheCoreLivesOn) {
  start();
  std::set<std::string> words;
  const auto routes = routes_of_the_core(words);
  // Guards the scan of the sources: if the pattern stopped matching, the loops below would pass
  // with little or nothing sent.
  ASSERT_GT(routes.size(), 50u);
  const auto bodies = bad_bodies(words);
  const Route status{"GET", "/v1/status"};
  for (const auto& route : routes) {
    // A body on a GET means nothing, and the server leaves it unread.
    const std::size_t body_count = route.method == "GET" ? 1 : bodies.size();
    for (std::size_t i = 0; i < body_count; ++i) {
      const std::string& body = route.method == "GET" ? std::string() : bodies[i];
      const auto answered = send_raw(route, body, core_->token());
      ASSERT_TRUE(answered.has_value())
          << route.method << " " << route.path << " body " << i << ": " << bodies[i].substr(0, 60);
      // Refusing a body is a valid answer, so statuses in the 400s pass; from 500 up the handler
      // itself failed.
      EXPECT_LT(*answered, 500) << route.method << " " << route.path << " body " << i;
    }
    // Asked after a route's last body, so a core that has died is reported with the route that
    // brought it down.
    ASSERT_EQ(send_raw(status, "", core_->token()), 200) << "after " << route.path;
  }
}

}  // namespace
