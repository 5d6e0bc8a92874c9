/*
 * Carries out one exchange with the core and turns its outcome into Json or an ApiError.
 * request_json sends through the current transport, repeats once after a rejected local token,
 * then parses the body and sorts by status: 2xx yields the value, anything else goes through
 * error_reply. The failure helpers log the detail and return a general message, and the path
 * helpers make ids fit for a URL.
 */
#include "api/request.hpp"

#include "api/json_size.hpp"
#include "api/token.hpp"
#include "base/api_error_message.hpp"
#include "base/unicode.hpp"
#include "base/utf8_lossy.hpp"
#include "sys/log.hpp"

namespace api {

// Shared between threads: error_reply sets it when the core reports an invalid session, and
// nothing here clears it.
std::atomic<bool> status_refresh_wanted{false};

namespace {

constexpr std::uint16_t kUnauthorized = 401;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool is_blank(std::string_view body) {
  return body.find_first_not_of(" \t\n\r") == std::string_view::npos;
}

// Null for a blank body; none when the body is not exactly one JSON value.
std::optional<Json> parse_body(std::string_view body) {
  // A reply without content, such as a 204, thus succeeds with a null value.
  if (is_blank(body)) return Json();
  if (body.starts_with(kByteOrderMark)) return std::nullopt;
  // The limits are checked on the raw text, before a tree is built from it.
  if (!json_size_within_limits(body)) return std::nullopt;
  auto value = parse_json(body);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::string_view error_code_of(const std::optional<Json>& value) {
  if (!value || !value->is_object()) return {};
  const auto error = value->find("error");
  if (error == value->end() || !error->is_object()) return {};
  const auto code = error->find("code");
  if (code == error->end() || !code->is_string()) return {};
  // The result is a view into `value`, so it must be used while that object lives. In request_json
  // the temporary lasts until the comparison is done.
  return code->get_ref<const std::string&>();
}

std::string text_member(const Json& error, const char* key, std::string_view fallback) {
  if (!error.is_object()) return std::string(fallback);
  const auto member = error.find(key);
  if (member == error.end() || !member->is_string()) return std::string(fallback);
  return member->get<std::string>();
}

ApiError error_reply(const RawResponse& reply, const std::optional<Json>& value) {
  std::string code;
  std::string message;
  // The key alone selects this branch: {"error": "x"} has no members to read, so both texts take
  // their fallbacks.
  if (value && value->is_object() && value->contains("error")) {
    const auto& error = (*value)["error"];
    code = text_member(error, "code", kCodeError);
    message = text_member(error, "message", kMessageNoDetail);
  } else {
    // A body without an error member, for example a plain text page with status 502, gives the
    // code "http_502" and its trimmed text as message, or "HTTP 502" when blank.
    code = "http_" + std::to_string(reply.status);
    const auto text = text::utf8_lossy(reply.body);
    message = text::trim_white_space(text);
    if (message.empty()) message = "HTTP " + std::to_string(reply.status);
  }
  if (reply.status == kUnauthorized && code == kCodeSessionInvalid) {
    status_refresh_wanted.store(true, std::memory_order_release);
  }
  // Built before the return, which moves `code` away.
  auto user_message = text::api_error_message(reply.status, code, message);
  return ApiError{std::move(code), std::move(user_message), reply.status};
}

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

// The try covers the whole function, so a standard exception from sending or parsing becomes an
// ApiError instead of reaching the caller.
std::expected<Json, ApiError> request_json(std::string_view method, std::string_view path,
                                           const std::optional<Json>& body,
                                           std::uint64_t read_timeout_secs) try {
  const auto& send = current_transport();
  auto reply = send(method, path, body, read_timeout_secs);
  if (!reply) return std::unexpected(std::move(reply.error()));
  if (reply->status == kUnauthorized &&
      error_code_of(parse_body(reply->body)) == kCodeLocalTokenInvalid) {
    // The token is dropped before the request goes out again. There is no loop: a second refusal
    // is handled below like any other error status.
    forget_local_api_token();
    reply = send(method, path, body, read_timeout_secs);
    if (!reply) return std::unexpected(std::move(reply.error()));
  }
  auto value = parse_body(reply->body);
  if (reply->status >= 200 && reply->status <= 299) {
    // A success status with an unreadable body is still a failure; for an error status the missing
    // value only changes how the message is made.
    if (!value) return std::unexpected(ApiError::make(kCodeDecode, kMessageUnrecognised));
    return std::move(*value);
  }
  return std::unexpected(error_reply(*reply, value));
} catch (const std::exception& error) {
  return std::unexpected(exception_failure(error));
}

ApiError exception_failure(const std::exception& error) {
  sys::desktop_log(std::string("本机 API 处理响应失败：") + error.what());
  return ApiError::make(kCodeIo, kMessageIo);
}

ApiError decode_failure(const DecodeError& error) {
  sys::desktop_log("本机 API 解析响应失败：" + error.log_text());
  return ApiError::make(kCodeDecode, kMessageUnrecognised);
}

std::string encode_path_segment(std::string_view id) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // An id such as ".." would act as a relative step in the path, so its dots are escaped too,
  // giving "%2E%2E"; "a.b" stays as it is.
  const bool only_dots = !id.empty() && id.find_first_not_of('.') == std::string_view::npos;
  std::string out;
  out.reserve(id.size() * 3);
  // Unsigned bytes keep the shift below within the table for values from 0x80 up: the bytes C3 A9
  // become "%C3%A9".
  for (unsigned char c : id) {
    if (is_unreserved(c) && !only_dots) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xf]);
    }
  }
  return out;
}

std::expected<std::string, ApiError> path_segment(std::string_view id) {
  // An empty segment would make the request address a different path, so it is refused before
  // anything is sent.
  if (id.empty()) return std::unexpected(ApiError::make(kCodeInvalidId, kMessageInvalidId));
  return encode_path_segment(id);
}

}  // namespace api
