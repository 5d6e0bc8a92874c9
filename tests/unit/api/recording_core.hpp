#pragma once

#include <cstdint>
#include <deque>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "api/transport.hpp"

namespace api_test {

// One call as it reached the transport; `body` is the compact JSON text, none without a body.
struct SentCall {
  std::string method;
  std::string path;
  std::optional<std::string> body;
  std::uint64_t timeout = 0;
};

// Stands under `api::request_json` for its lifetime: answers each call with the next scripted
// reply (the last one repeats) and records what was sent.
class RecordingCore {
 public:
  using Reply = std::expected<api::RawResponse, api::ApiError>;

  explicit RecordingCore(std::deque<Reply> replies);
  // One 200 reply with this body for every call.
  explicit RecordingCore(std::string body);

  const std::vector<SentCall>& sent() const { return sent_; }

 private:
  std::deque<Reply> replies_;
  std::vector<SentCall> sent_;
  api::ScopedTransport scope_;
};

api::RawResponse ok_reply(std::string body);

}  // namespace api_test
