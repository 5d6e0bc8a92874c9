/*
 * Turns an error reply into one sentence for the user by trying three sources in turn. A known
 * code wins, even over a readable message; next comes the core's own message if it passes the
 * wording filters; last, the HTTP status picks a general sentence. The code and message steps
 * share the trimmed message, which some codes search for a number or a hint.
 */
#include "base/api_error_message.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include "base/char_filters.hpp"
#include "base/readable.hpp"
#include "base/unicode.hpp"

namespace text {
namespace {

constexpr std::string_view kSessionExpired = "登录已过期，请重新登录。";

// Looks for one character in U+4E00 to U+9FFF. Chinese punctuation or kana alone does not count,
// and neither does empty text.
bool has_cjk_ideograph(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = next_char(text, pos);
    if (c >= 0x4E00 && c <= 0x9FFF) return true;
  }
  return false;
}

// Things a message may name although their words are jargon.
std::string without_allowed_phrases(std::string_view message) {
  static constexpr std::array<std::string_view, 6> kAllowed{
      "GitHub 令牌", "GitLab 令牌", "Slack 令牌", "Bearer 令牌", "http://127.0.0.1:17618/callback",
      ".agents"};
  std::string s(message);
  for (const auto phrase : kAllowed) {
    // Searches on from the place of the erasure, where the following text has moved up, so
    // neighbouring repeats are removed too.
    for (auto at = s.find(phrase); at != std::string::npos; at = s.find(phrase, at)) {
      s.erase(at, phrase.size());
    }
  }
  return s;
}

bool has_jargon(std::string_view s) {
  static constexpr std::array<std::string_view, 27> kJargon{
      "隧道",  "网关",     "gateway",    "引擎",     "lumaport", "runner",       "令牌",
      "token", "凭据",     "capability", "仲裁",     "绑定",     "换绑",         "rebind",
      "adopt", "指纹",     "机器标识",   "数据目录", "yamux",    "continuation", "sealed",
      "agent", "本机核心", "本机环境",   "设备 id",  "项目 id",  "http"};
  // The table is in lower case, so the text must be as well. Words match anywhere inside the text:
  // "https" is caught by "http" and "tokens" by "token". A new short entry can therefore reject
  // many messages.
  const std::string lowered = lower_case(s);
  return std::any_of(kJargon.begin(), kJargon.end(),
                     [&](std::string_view word) { return lowered.contains(word); });
}

bool is_word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_path_separator(char c) { return c == '/' || c == '\\'; }

// A lower-case snake_case word outside a path: the name of a key or a function.
bool has_code_identifier(std::string_view s) {
  for (std::size_t begin = 0; begin < s.size();) {
    if (!is_word_char(s[begin])) {
      ++begin;
      continue;
    }
    std::size_t end = begin;
    while (end < s.size() && is_word_char(s[end])) ++end;
    const std::string_view word = s.substr(begin, end - begin);
    // "device_id" counts, "Device_id" does not because of its capital. Digits and a lone
    // underscore pass as lower case.
    const bool snake = word.contains("_") && std::none_of(word.begin(), word.end(), [](char c) {
                         return c >= 'A' && c <= 'Z';
                       });
    // A separator touching either end marks a file or folder name: "logs/device_id" is let
    // through, while "device_id" between spaces is not.
    const bool in_path = (begin > 0 && is_path_separator(s[begin - 1])) ||
                         (end < s.size() && is_path_separator(s[end]));
    if (snake && !in_path) return true;
    // Continues behind the whole word, so its tail is not tested again as a word of its own.
    begin = end;
  }
  return false;
}

// The ideograph test reads the full message, the others a copy without the allowed phrases. That
// order matters: "GitHub 令牌" would otherwise fail on "令牌", and the allowed callback address on
// "://".
bool is_safe_for_user(std::string_view m) {
  if (!has_cjk_ideograph(m)) return false;
  const std::string s = without_allowed_phrases(m);
  if (s.contains("://")) return false;
  if (s.find_first_of("[]{}") != std::string::npos) return false;
  return !has_jargon(s) && !has_code_identifier(s);
}

// Named statuses come first, then the 5xx range: 503 reads as a service that is unavailable, 418
// gets the general sentence.
std::string_view status_sentence(std::uint16_t status) {
  switch (status) {
    case 401:
      return kSessionExpired;
    case 403:
      return "没有权限进行这个操作。";
    case 404:
      return "没有找到对应的内容。";
    case 409:
      return "操作冲突，请刷新后重试。";
    case 429:
      return "操作太频繁，请稍后再试。";
    default:
      break;
  }
  if (status >= 500 && status <= 599) return "服务暂时不可用，请稍后再试。";
  return "操作没有成功，请稍后再试。";
}

// Nothing means that the code settles no sentence, and the caller goes on to the message and the
// status. The message must already be trimmed, since one case compares it as a whole.
std::optional<std::string> known_code_sentence(std::string_view code, std::string_view m) {
  if (code == "unauthorized") {
    // This code has more than one cause. Without either of these hints the decision is left to the
    // later steps.
    if (m.contains("令牌") || m == "账号不存在") return std::string(kSessionExpired);
    return std::nullopt;
  }
  if (code == "session_invalid") {
    return std::string(m.contains("密码已") ? "密码已修改。请使用新密码重新登录。"
                                            : kSessionExpired);
  }
  if (code == "device_limit_reached") {
    // The limit is taken from the message when it is there: "上限 5 台" puts 5 in the sentence.
    // Without a usable number the sentence leaves it out.
    if (const auto n = number_after_phrase(m, "上限")) {
      return "设备数量已满（" + std::to_string(*n) + " 台）。请先删除一台不用的设备。";
    }
    return "设备数量已满。请先删除一台不用的设备。";
  }
  if (code == "rebind_limit_reached") {
    if (const auto n = number_after_phrase(m, "最多更换")) {
      return "30 天内最多更换 " + std::to_string(*n) + " 台电脑，请过些天再试。";
    }
    return "30 天内更换电脑的次数已用完，请过些天再试。";
  }
  using Row = std::pair<std::string_view, std::string_view>;
  static constexpr std::array<Row, 12> kFixed{{
      {"account_banned", "账号已被停用。请联系管理员。"},
      {"device_not_bound", "这台电脑还没有登记到账号。"},
      {"device_token_invalid", "这台电脑的连接已失效，正在自动重新连接…"},
      {"device_conflict", "操作冲突，请再试一次。"},
      {"invalid_request", "这台电脑的信息读取不完整。请重新打开 Halvane 后再试。"},
      {"invalid_device_id", "这台电脑的信息读取不完整。请重新打开 Halvane 后再试。"},
      {"invalid_machine_id", "这台电脑的信息读取不完整。请重新打开 Halvane 后再试。"},
      {"invalid_fingerprint", "这台电脑的信息读取不完整。请重新打开 Halvane 后再试。"},
      {"invalid_address", "MCP 地址不一致。请在「设置 › 设备」点「重置 MCP 地址」获取新地址。"},
      {"address_mismatch", "MCP 地址不一致。请在「设置 › 设备」点「重置 MCP 地址」获取新地址。"},
      {"not_allowlisted", "目前仅限受邀的邮箱注册。请联系管理员。"},
      {"gateway_http_error", "服务暂时不可用，请稍后再试。"},
  }};
  const auto row =
      std::find_if(kFixed.begin(), kFixed.end(), [&](const Row& r) { return r.first == code; });
  if (row == kFixed.end()) return std::nullopt;
  return std::string(row->second);
}

}  // namespace

std::string api_error_message(std::uint16_t status, std::string_view code,
                              std::string_view message) {
  const std::string_view m = trim_white_space(message);
  // Before the filter, because the messages behind these codes may hold the very words it rejects.
  if (auto sentence = known_code_sentence(code, m)) return *std::move(sentence);
  if (is_safe_for_user(m)) return readable_text(m);
  return std::string(status_sentence(status));
}

std::optional<std::uint32_t> number_after_phrase(std::string_view text, std::string_view phrase) {
  const auto at = text.find(phrase);
  if (at == std::string_view::npos) return std::nullopt;
  // Text between the phrase and the digits is skipped, so "上限为 3 台" gives 3 for the phrase "上限".
  const std::string digits = first_digit_run(text.substr(at + phrase.size()));
  std::uint32_t n = 0;
  const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // No digits and a number too large both give nothing: 4294967295 still fits, 4294967296 does
  // not.
  if (digits.empty() || parsed.ec != std::errc{}) return std::nullopt;
  return n;
}

}  // namespace text
