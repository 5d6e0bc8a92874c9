/*
 * Turns the core's status record into the wording shown for remote access. connection_status tests
 * the states in a fixed order and the first match decides label, headline, detail and tone, so
 * moving a test changes what users read. For a stopped tunnel it takes its sentence from
 * reconnect_text or disconnect_reason, which connection_detail also uses, so both describe an
 * outage alike. tray_tooltip reuses the short label.
 */
#include "text/connection.hpp"

#include "base/unicode.hpp"
#include "product.hpp"

namespace text {
namespace {

constexpr std::string_view kRevoked = "这台电脑的连接已失效，正在自动重新连接…";
constexpr std::string_view kMaybeRemoved = "这台电脑可能已从账号中移除。";
constexpr std::size_t kTooltipChars = 120;

// A recorded tunnel stop decides alone; the wording of last_message is searched only when there is
// none.
bool credential_revoked(const api::Status& s) {
  if (s.tunnel_stop) {
    return api::revoked_for_good(*s.tunnel_stop);
  }
  return s.last_message && s.last_message->find("重新登录") != std::string::npos;
}

// Treats an empty text like an absent one, so a caller's value_or fallback applies to both. The
// view points into the argument and must not outlive it.
std::optional<std::string_view> non_empty(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  return *text;
}

// Only detail is copied. label and title remain views, so they need storage that outlives the
// result, as the literals passed here have.
ConnectionText row(Tone tone, std::string_view label, std::string_view title,
                   std::string_view detail) {
  return ConnectionText{std::string(detail), label, title, tone};
}

}  // namespace

ConnectionText connection_status(const std::optional<api::Status>& status) {
  if (!status) return row(Tone::Neutral, "未连接", "正在启动 Halvane…", "");
  const api::Status& s = *status;
  // Tested before the tunnel, so a failed runtime wins over whatever tunnel state is reported.
  if (api::runtime_of(s) == api::Runtime::Failed) {
    return row(Tone::Err, "启动异常", "Halvane 后台服务没能启动",
               "请到「设置 › 通用」点「重新准备后台服务」再试一次。");
  }
  const api::Tunnel tunnel = api::tunnel_of(s);
  if (tunnel == api::Tunnel::Online) {
    return row(Tone::Ok, "已连接", "已连接",
               "AI 助手可以通过下面的 MCP 地址使用这台电脑上的项目。");
  }
  if (tunnel == api::Tunnel::Paused) {
    return row(Tone::Warn, "已暂停", "远程访问已暂停",
               "AI 助手暂时无法使用这台电脑。MCP 地址不变，恢复后可继续使用；重启 Halvane "
               "后仍保持暂停。");
  }
  if (tunnel == api::Tunnel::Stopped) {
    // Comes before the revoked test: while a new binding is under way the user sees a warning with
    // its progress, not an error.
    if (api::binding_in_progress(s.bind))
      return row(Tone::Warn, "正在恢复", "正在恢复连接…", reconnect_text(s));
    if (credential_revoked(s)) return row(Tone::Err, "已断开", "这台电脑需要重新连接", kRevoked);
    return row(Tone::Err, "已断开", "连接已断开", disconnect_reason(s));
  }
  if (tunnel == api::Tunnel::Connecting) {
    return row(Tone::Warn, "正在连接", "正在连接…", "网络不稳定或暂时断开，Halvane 会自动重试。");
  }
  if (api::runtime_of(s) == api::Runtime::Preparing) {
    return row(Tone::Warn, "准备中", "正在准备 Halvane…", "第一次使用需要一点时间。");
  }
  return row(Tone::Neutral, "未连接", "尚未连接", s.last_message.value_or(""));
}

std::string disconnect_reason(const api::Status& status) {
  if (credential_revoked(status)) return std::string(kRevoked);
  if (status.tunnel_stop && !status.tunnel_stop->message.empty()) {
    return status.tunnel_stop->message;
  }
  return std::string(non_empty(status.last_message).value_or(kMaybeRemoved));
}

std::string reconnect_text(const api::Status& status) {
  const api::BindState bind = api::bind_state_of(status.bind);
  if (bind == api::BindState::Retrying) {
    const std::uint64_t secs = status.bind.next_retry_in_secs.value_or(0);
    // Minutes are rounded up so the wait is not understated: 59 gives 59 秒, 60 gives 1 分钟, 61
    // gives 2 分钟.
    const std::string delay = secs < 60 ? std::to_string(secs) + " 秒"
                                        : std::to_string(secs / 60 + (secs % 60 != 0)) + " 分钟";
    return "网络不可用，" + delay + "后自动重试";
  }
  if (bind == api::BindState::Checking) {
    return std::string(non_empty(status.bind.message).value_or("正在恢复连接…"));
  }
  return {};
}

std::optional<ConnectionDetail> connection_detail(const api::Status& status) {
  if (api::tunnel_of(status) != api::Tunnel::Stopped) return std::nullopt;
  if (api::bind_state_of(status.bind) == api::BindState::Failed) {
    const auto message = non_empty(status.bind.message);
    const std::string reason = message ? std::string(*message) : disconnect_reason(status);
    // The two flags are show_retry and show_account: a failed bind sets both, a running one only
    // retry, a plain disconnect only account.
    return ConnectionDetail{"连接已断开：" + reason, true, true, DetailCause::BindFailed,
                            Tone::Err};
  }
  if (api::binding_in_progress(status.bind)) {
    return ConnectionDetail{reconnect_text(status), true, false, DetailCause::Reconnecting,
                            Tone::Info};
  }
  return ConnectionDetail{"连接已断开：" + disconnect_reason(status), false, true,
                          DetailCause::Disconnected, Tone::Err};
}

std::string tray_tooltip(const std::optional<api::Status>& status, std::uint64_t running_calls) {
  const std::string head = "Halvane " + std::string(product::kVersion) + " · ";
  if (!status) return head + "正在启动";
  std::string tooltip = head + std::string(connection_status(status).label);
  if (running_calls != 0) tooltip += " · " + std::to_string(running_calls) + " 个调用进行中";
  // The cut comes last and covers the whole line, so an overlong tooltip loses its end, the call
  // count, first.
  return take_chars(tooltip, kTooltipChars);
}

}  // namespace text
