/*
 * Sends one blocking JSON POST per call through libcurl and collects the status, the body and the
 * three headers the MCP client reads. post_json sets up a fresh handle each time; while
 * curl_easy_perform runs, libcurl calls append_body and take_header to fill the reply. An HTTP
 * error status still counts as a reply, while a transfer that fails becomes a text from
 * failure_text.
 */
#include "http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <string>

namespace devcore {
namespace {

// Runs within the caller's total timeout, so a host that never answers fails after 5 seconds
// instead of using up the 20 that mcp_client.cpp allows.
constexpr long kConnectTimeoutSecs = 5;
// A reply larger than this is no MCP answer; the transfer is stopped.
constexpr std::size_t kMaxBodyBytes = 8 * 1024 * 1024;

// libcurl's global setup has to be finished before handles are used from several threads;
// call_once makes a concurrent first caller wait for it.
void ensure_curl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl delivers the body in pieces. Returning fewer bytes than offered makes it abort with
// CURLE_WRITE_ERROR, which is why failure_text words that code as a reply that is too large.
std::size_t append_body(char* data, std::size_t size, std::size_t count, void* out) {
  auto* body = static_cast<std::string*>(out);
  if (body->size() + size * count > kMaxBodyBytes) return 0;
  body->append(data, size * count);
  return size * count;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Called once per header line, status line included. It must return the full length even for lines
// it ignores, or libcurl would abort the transfer. If a header repeats, the last value stays.
std::size_t take_header(char* data, std::size_t size, std::size_t count, void* out) {
  auto* reply = static_cast<HttpReply*>(out);
  const std::string line(data, size * count);
  const auto colon = line.find(':');
  if (colon == std::string::npos) return size * count;
  const auto name = lower(line.substr(0, colon));
  auto value = line.substr(colon + 1);
  value.erase(0, value.find_first_not_of(" \t"));
  // A header with no value leaves "\r\n" here: find_last_not_of gives npos, adding 1 wraps to 0,
  // and erase(0) empties the string.
  value.erase(value.find_last_not_of(" \t\r\n") + 1);
  if (name == "content-type") reply->content_type = value;
  if (name == "www-authenticate") reply->www_authenticate = value;
  if (name == "mcp-session-id") reply->session_id = value;
  return size * count;
}

// What the user reads after "无法连接：" for the failures people meet; libcurl's own texts are
// English.
std::string failure_text(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "找不到这个服务器，请检查地址里的域名";
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "找不到代理服务器";
    case CURLE_COULDNT_CONNECT:
      return "服务器拒绝连接或没有运行";
    case CURLE_OPERATION_TIMEDOUT:
      return "连接超时，服务器没有回应";
    case CURLE_SSL_CONNECT_ERROR:
      return "无法建立安全连接（TLS）";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
      return "服务器的证书无法验证";
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "地址格式不正确";
    case CURLE_GOT_NOTHING:
      return "服务器没有返回任何内容";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      return "连接中断";
    case CURLE_WRITE_ERROR:
      return "服务器返回的内容过大";
    default:
      return "网络错误（代码 " + std::to_string(static_cast<int>(code)) + "）";
  }
}

}  // namespace

std::expected<HttpReply, std::string> post_json(const std::string& url,
                                                const std::map<std::string, std::string>& headers,
                                                const std::string& body,
                                                std::chrono::seconds timeout) {
  ensure_curl();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return std::unexpected("无法发起请求");
  curl_slist* list = nullptr;
  list = curl_slist_append(list, "Content-Type: application/json");
  list = curl_slist_append(list, "Accept: application/json, text/event-stream");
  for (const auto& [name, value] : headers) {
    list = curl_slist_append(list, (name + ": " + value).c_str());
  }
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> header_list(list,
                                                                          curl_slist_free_all);
  HttpReply reply;
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  // A 3xx comes back as an ordinary reply, so the credential headers are not carried on to another
  // address.
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for its timeouts, which do not mix with a process of several
  // threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSecs);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(timeout.count()));
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, header_list.get());
  // libcurl keeps this pointer and makes no copy, so body has to stay alive until
  // curl_easy_perform returns.
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply.body);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, take_header);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &reply);
  const auto result = curl_easy_perform(handle);
  if (result != CURLE_OK) return std::unexpected(failure_text(result));
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &reply.status);
  return reply;
}

}  // namespace devcore
