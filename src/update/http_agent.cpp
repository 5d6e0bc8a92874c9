/*
 * Runs single GET requests over https with libcurl and reports them through two handlers, one for
 * the final head and one for body pieces. update_http_agent prepares a curl handle with the
 * lasting options; get() adds those of one request and points curl's callbacks at an Exchange on
 * its own stack. The callbacks collect the state there, and failure_of reads it afterwards to name
 * the kind of failure. A false from a handler travels back to curl as a short count, which ends
 * the transfer.
 */
#include "update/http_agent.hpp"

#include <curl/curl.h>

#include <cctype>
#include <charconv>
#include <mutex>

#include "product.hpp"
#include "update/trust_anchors.hpp"

namespace update {
namespace {
constexpr std::string_view kNoTls = "无法建立安全连接，请稍后重试。";
constexpr long kConnectTimeoutSeconds = 15;
constexpr long kMaxRedirects = 5;
constexpr long kPieceBytes = 64 * 1024;

bool curl_ready() {
  static std::once_flag once;
  static bool ready = false;
  // The global set-up runs once per process, even with several threads asking; a failure is
  // remembered and not tried again.
  std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ready;
}

struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
};
}  // namespace

struct UpdateHttpAgent::Handle {
  CURL* curl = nullptr;
  // Also runs when curl_easy_init failed, as curl_easy_cleanup does nothing on null.
  ~Handle() { curl_easy_cleanup(curl); }
};

namespace {
// What one exchange carries through curl's callbacks.
struct Exchange {
  // The handlers are references to the arguments of get(), so an Exchange must not outlive that
  // call.
  CURL* curl;
  const UpdateHttpAgent::HeadHandler& on_head;
  const UpdateHttpAgent::BodyHandler& on_body;
  std::optional<std::uint64_t> content_length;  // of the head being read
  bool has_location = false;                    // of the head being read
  std::optional<HttpHead> head;
  bool stopped = false;
};

// Compares a prefix, with lower_name already in lower case. The names passed in end in a colon, so
// "Location-Hint:" does not match "location:".
bool has_name(std::string_view line, std::string_view lower_name) {
  if (line.size() < lower_name.size()) return false;
  for (std::size_t i = 0; i < lower_name.size(); ++i) {
    // The cast is needed because std::tolower is undefined for negative char values other than
    // EOF.
    if (std::tolower(static_cast<unsigned char>(line[i])) != lower_name[i]) return false;
  }
  return true;
}

// "Content-Length: <decimal>" in any letter case; a value that is not a plain unsigned 64-bit
// number counts as absent.
std::optional<std::uint64_t> content_length_of(std::string_view line) {
  constexpr std::string_view kName = "content-length:";
  if (!has_name(line, kName)) return std::nullopt;
  std::string_view value = line.substr(kName.size());
  const auto first = value.find_first_not_of(" \t");
  const auto last = value.find_last_not_of(" \t\r\n");
  if (first == std::string_view::npos) return std::nullopt;
  // " 1024\r\n" becomes "1024". For a bare "\r\n", `last` is npos and the length wraps to 0; the
  // empty text is then rejected by from_chars.
  value = value.substr(first, last - first + 1);
  std::uint64_t length = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
  // The whole value must be digits: "10, 10" stops at the comma and counts as absent.
  if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return length;
}

// Called for every header line of every reply on the way; the blank line ends a head. Heads of
// interim replies (1xx) and of redirects are passed over: curl follows a redirect or fails.
std::size_t on_header_line(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::string_view line(data, size * count);
  // A status line opens a new head, so what an earlier reply on the way announced is forgotten.
  if (line.starts_with("HTTP/")) {
    exchange.content_length.reset();
    exchange.has_location = false;
  }
  if (auto length = content_length_of(line)) exchange.content_length = length;
  if (has_name(line, "location:")) exchange.has_location = true;
  if (line != "\r\n" && line != "\n") return line.size();
  long status = 0;
  curl_easy_getinfo(exchange.curl, CURLINFO_RESPONSE_CODE, &status);
  // A 3xx without a Location, such as 304, cannot be followed and is handed on as the final head.
  if (status < 200 || (status >= 300 && status < 400 && exchange.has_location)) return line.size();
  const HttpHead head{status, exchange.content_length};
  exchange.head = head;
  if (!exchange.on_head(head)) {
    exchange.stopped = true;
    // Any count other than the line's size makes curl abort; `stopped` tells this apart from a
    // real failure.
    return 0;
  }
  return line.size();
}

std::size_t on_body_piece(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::string_view piece(data, size * count);
  if (!exchange.on_body(piece)) {
    exchange.stopped = true;
    return 0;
  }
  return piece.size();
}

TransferFailure failure_of(CURLcode code, const Exchange& exchange) {
  // The order matters: curl reports a stop as an error of its own, so the flag is asked first. Too
  // many redirects leave no final head and count as no_reply.
  if (exchange.stopped) return TransferFailure::stopped;
  if (!exchange.head) return TransferFailure::no_reply;
  if (code == CURLE_PARTIAL_FILE) return TransferFailure::ended_early;
  return TransferFailure::read_failed;
}
}  // namespace

UpdateHttpAgent::UpdateHttpAgent(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
// These are defaulted here because unique_ptr needs the complete Handle to delete it. A moved-from
// agent has no handle, so get() must not be called on it.
UpdateHttpAgent::UpdateHttpAgent(UpdateHttpAgent&&) noexcept = default;
UpdateHttpAgent& UpdateHttpAgent::operator=(UpdateHttpAgent&&) noexcept = default;
UpdateHttpAgent::~UpdateHttpAgent() = default;

std::expected<HttpHead, TransferError> UpdateHttpAgent::get(const std::string& url,
                                                            const std::vector<std::string>& headers,
                                                            const HeadHandler& on_head,
                                                            const BodyHandler& on_body) {
  CURL* curl = handle_->curl;
  HeaderList extra;
  for (const auto& header : headers) extra.list = curl_slist_append(extra.list, header.c_str());
  Exchange exchange{curl, on_head, on_body, std::nullopt, false, std::nullopt, false};
  char error_text[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, extra.list);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header_line);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body_piece);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
  const CURLcode code = curl_easy_perform(curl);
  // curl keeps only pointers to the header list and the error buffer. Both are locals here, so the
  // handle, which lives on, must let go of them.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  if (code == CURLE_OK && exchange.head) return *exchange.head;
  // The buffer holds curl's specific message when there is one; otherwise the general text for the
  // code is used.
  std::string detail = error_text[0] != '\0' ? error_text : curl_easy_strerror(code);
  return std::unexpected(TransferError{failure_of(code, exchange), std::move(detail)});
}

std::expected<UpdateHttpAgent, std::string> update_http_agent(long read_timeout_s) {
  if (!curl_ready()) return std::unexpected(std::string(kNoTls));
  auto handle = std::make_unique<UpdateHttpAgent::Handle>();
  handle->curl = curl_easy_init();
  if (handle->curl == nullptr) return std::unexpected(std::string(kNoTls));
  CURL* curl = handle->curl;
  static const std::string user_agent = "Halvane/" + std::string(product::kVersion);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, user_agent.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  // Keeps curl from using signals for time-outs, which would be unsuitable in a program with
  // several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  // No byte for the read time-out ends the request; the whole exchange has no limit.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, read_timeout_s);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  // Set apart from the first request's protocols, so that a redirect to plain http fails instead
  // of being followed.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kPieceBytes);
  if (const auto ca = trust_anchors().extra_ca_file; !ca.empty()) {
    // curl copies string options, so the temporary string may end with this statement.
    curl_easy_setopt(curl, CURLOPT_CAINFO, std::string(ca).c_str());
  }
  return UpdateHttpAgent(std::move(handle));
}

}  // namespace update
