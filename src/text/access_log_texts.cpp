/*
 * Turns one access-log item into its result and call cells, where a refusal takes precedence over
 * the HTTP status.
 */
#include "text/access_log_texts.hpp"

namespace text {
namespace {

std::string refusal_text(const std::string& denied) {
  using api::AccessRefusal;
  switch (api::access_refusal_of(denied)) {
    case AccessRefusal::Expired:
      return "地址已过期";
    case AccessRefusal::RateLimited:
      return "请求过于频繁";
    case AccessRefusal::IpNotAllowed:
      return "IP 不在白名单";
    case AccessRefusal::AccountBanned:
      return "账号已停用";
    case AccessRefusal::PayloadTooLarge:
      return "请求过大";
    case AccessRefusal::Other:
      break;
  }
  // Only a key without a text of its own gets here, so it stays visible as received.
  return denied;
}

}  // namespace

AccessResult access_result(const api::AccessItem& item) {
  if (item.denied) return {refusal_text(*item.denied), Tone::Err};
  // Redirects count as Ok too: 302 is Ok, 404 and 500 show their number as Warn, and Err is left
  // to refusals.
  if (item.status <= 399) return {std::to_string(item.status), Tone::Ok};
  if (item.status == 503) return {"电脑离线", Tone::Warn};
  return {std::to_string(item.status), Tone::Warn};
}

std::string access_call(const api::AccessItem& item) {
  if (item.tool) return *item.tool;
  if (item.rpc_method) return *item.rpc_method;
  return item.http_method;
}

}  // namespace text
