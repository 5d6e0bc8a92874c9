/*
 * Asks the update feed for the newest version and turns its JSON into an offer, into no offer, or
 * into a sentence for the user. fetch_update_feed does the network part and passes the body to
 * read_update_feed, which needs no network and gets the system version as an argument. The order
 * of the checks there decides which message wins when several apply.
 */
#include "update/feed.hpp"

#include <cstdlib>

#include "api/json.hpp"
#include "base/unicode.hpp"
#include "base/utf8_lossy.hpp"
#include "platform/macos_version.hpp"
#include "product.hpp"
#include "sys/log.hpp"
#include "text/version.hpp"
#include "update/failure.hpp"
#include "update/http_agent.hpp"
#include "update/update_texts.hpp"

namespace update {
namespace {
using api::Json;

constexpr std::string_view kBadAddress = "更新信息有误。请到官网下载最新安装包。";
constexpr std::string_view kUnreachable = "无法连接更新服务，请检查网络后重试。";
constexpr std::string_view kForbidden =
    "更新服务暂时无法访问。请稍后重试，或到官网下载最新安装包。";
constexpr std::string_view kNotFound = "暂时无法获取更新信息，没法确认是否有新版本。请稍后重试。";
constexpr std::string_view kServerDown = "更新服务暂时不可用，请稍后重试。";
constexpr std::string_view kOtherStatus = "暂时无法获取更新信息，请稍后重试。";
constexpr std::string_view kWrongPlatform = "没有找到适合这台 Mac 的安装包。请到官网下载。";
constexpr std::string_view kPlatform = "darwin-aarch64";
constexpr std::size_t kMaxFeedBytes = 10 * 1024 * 1024;

// Meant for failed replies, from 400 up: 403 and 404 have their own texts, 502 falls in the server
// range, and 429 gets the general one.
std::string_view status_text(long status) {
  if (status == 401 || status == 403) return kForbidden;
  if (status == 404) return kNotFound;
  if (status >= 500 && status <= 599) return kServerDown;
  return kOtherStatus;
}

// The member when it is a text, else the empty text.
std::string text_member(const Json& feed, const char* key) {
  const auto found = feed.find(key);
  return found != feed.end() && found->is_string() ? found->get<std::string>() : "";
}

std::optional<std::uint64_t> size_member(const Json& feed) {
  const auto found = feed.find("size");
  if (found == feed.end() || !found->is_number_integer()) return std::nullopt;
  // Unsigned values are read directly, as those above the signed 64-bit range would not fit the
  // int64_t below. A negative size counts as absent.
  if (found->is_number_unsigned()) return found->get<std::uint64_t>();
  const auto value = found->get<std::int64_t>();
  if (value < 0) return std::nullopt;
  return static_cast<std::uint64_t>(value);
}

std::optional<std::string> notes_member(const Json& feed) {
  std::string notes = text_member(feed, "notes");
  // Notes of white space alone count as none, but other notes are kept untrimmed.
  if (text::trim_white_space(notes).empty()) return std::nullopt;
  return notes;
}
}  // namespace

std::string update_feed_address() {
  const char* configured = std::getenv("OSTREL_UPDATE_URL");
  // The override is not checked for its scheme here; fetch_update_feed refuses an address that is
  // not https, wherever it came from.
  if (configured != nullptr && configured[0] != '\0' && text::is_valid_utf8(configured)) {
    return configured;
  }
  return std::string(product::kUpdateFeedUrl);
}

FeedResult read_update_feed(std::string_view body, const std::optional<std::string>& os_version) {
  const Json feed = api::parse_json(body);
  if (feed.is_discarded()) return fail(texts::kFeedInvalid);
  // Members are only read from an object; anything else has no version.
  const Json fields = feed.is_object() ? feed : Json::object();
  const std::string version(text::without_leading_v(text_member(fields, "version")));
  if (version.empty()) return fail(texts::kFeedInvalid);
  const std::string current(product::kVersion);
  // No offer is a success, not a failure. This comes before the platform and system checks, so a
  // user with nothing to install does not see their messages.
  if (!text::parse_version(current, version)) return std::optional<UpdateOffer>();
  if (text_member(fields, "platform") != kPlatform) return fail(kWrongPlatform);
  const std::string min_os = text_member(fields, "min_os");
  // Skipped when either side is unknown: without a system version or a "min_os" member the offer
  // goes through.
  if (os_version && !min_os.empty() && text::parse_version(*os_version, min_os)) {
    return fail("新版本 " + version + " 需要 macOS " + min_os + " 或更高，这台 Mac 是 " +
                *os_version + "。请先升级系统，或继续使用当前版本。");
  }
  std::string url = text_member(fields, "url");
  if (url.empty()) return fail(texts::kFeedInvalid);
  std::string signature = text_member(fields, "signature");
  // download_update verifies the installer against this signature, so an offer without one could
  // not be installed; the user is told at once.
  if (signature.empty()) {
    return fail("新版本 " + version + " 暂时不能在 Halvane 里更新。请到官网下载安装包。");
  }
  return UpdateOffer{size_member(fields), version, current, std::move(url), std::move(signature),
                     notes_member(fields)};
}

FeedResult fetch_update_feed() {
  const std::string address = update_feed_address();
  if (address.size() < 8 || !address.starts_with("https://")) return fail(kBadAddress);
  auto agent = update_http_agent(kFeedReadTimeoutSeconds);
  if (!agent) return fail(agent.error());

  std::optional<long> status;
  std::string body;
  bool too_long = false;
  const auto reply = agent->get(
      address, {"Accept: application/json"},
      [&](const HttpHead& head) {
        status = head.status;
        return head.status < 400;
      },
      [&](std::string_view piece) {
        // A body of exactly 10485760 bytes is accepted; the piece that would pass this is dropped
        // and the transfer stopped.
        too_long = body.size() + piece.size() > kMaxFeedBytes;
        if (!too_long) body.append(piece);
        return !too_long;
      });
  // An unset status means the head handler did not run, and get() then returns an error, so
  // reply.error() may be read.
  if (!status) {
    sys::desktop_log("检查更新失败:" + reply.error().detail);
    return fail(kUnreachable);
  }
  if (*status >= 400) {
    sys::desktop_log("检查更新失败:HTTP " + std::to_string(*status));
    return fail(status_text(*status));
  }
  // A body that broke off or grew too long is not parsed, even if the part received looks
  // complete.
  if (!reply || too_long) return fail(kUnreachable);
  return read_update_feed(text::utf8_lossy(body), platform::macos_version());
}

}  // namespace update
