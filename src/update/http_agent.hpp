#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The HTTPS client of the updater's two requests (feed and installer), on libcurl. https only,
// redirects included, at most 5 of them; 15 s to connect; a stall of the read time-out ends the
// request.
namespace update {

// The head of the final reply, after any redirects.
struct HttpHead {
  long status = 0;
  std::optional<std::uint64_t> content_length;
};

enum class TransferFailure {
  no_reply,     // nothing came back: name, connection, TLS, time-out, redirects
  read_failed,  // the body broke off or stalled
  ended_early,  // the body ended before its announced length
  stopped,      // a handler asked to stop
};

struct TransferError {
  TransferFailure kind;
  std::string detail;  // for the log
};

class UpdateHttpAgent {
 public:
  // Returning false from a handler stops the exchange at once.
  using HeadHandler = std::function<bool(const HttpHead&)>;
  using BodyHandler = std::function<bool(std::string_view piece)>;

  UpdateHttpAgent(UpdateHttpAgent&&) noexcept;
  UpdateHttpAgent& operator=(UpdateHttpAgent&&) noexcept;
  ~UpdateHttpAgent();

  // GET with the extra header lines ("Name: value"). The head handler runs once, before the
  // body's pieces (at most 64 KiB each) reach the body handler.
  std::expected<HttpHead, TransferError> get(const std::string& url,
                                             const std::vector<std::string>& headers,
                                             const HeadHandler& on_head,
                                             const BodyHandler& on_body);

 private:
  friend std::expected<UpdateHttpAgent, std::string> update_http_agent(long read_timeout_s);
  struct Handle;
  explicit UpdateHttpAgent(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> handle_;
};

inline constexpr long kFeedReadTimeoutSeconds = 30;
inline constexpr long kDownloadReadTimeoutSeconds = 60;

// A fresh agent per request; the failure is the user's text.
std::expected<UpdateHttpAgent, std::string> update_http_agent(long read_timeout_s);

}  // namespace update
