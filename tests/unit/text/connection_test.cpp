/*
 * Checks how an api::Status becomes the connection card's tone and texts, the reason for a
 * disconnect, the retry notice, the detail line and the tray tooltip. The stop and status builders
 * fill in the fields a case needs, and the loops set further bind fields where a table varies
 * them. Many cases set several conditions at once, since the main thing being tested is which one
 * wins.
 */
#include "text/connection.hpp"

#include <gtest/gtest.h>

#include "base/unicode.hpp"
#include "product.hpp"

namespace {

using text::Tone;

// The message is empty unless given, which makes disconnect_reason look further for a text.
api::TunnelStop stop(std::string reason, std::optional<std::string> cause,
                     std::string message = "") {
  return api::TunnelStop{
      .reason = std::move(reason), .cause = std::move(cause), .message = std::move(message)};
}

// The defaults describe a status with no rebinding under way, no last message and no stop record,
// so a case names only what matters to it.
api::Status status(std::string runtime, std::string tunnel, std::string bind_state = "",
                   std::optional<std::string> last_message = std::nullopt,
                   std::optional<api::TunnelStop> tunnel_stop = std::nullopt) {
  api::Status s;
  s.runtime = std::move(runtime);
  s.tunnel = std::move(tunnel);
  s.bind.state = std::move(bind_state);
  s.last_message = std::move(last_message);
  s.tunnel_stop = std::move(tunnel_stop);
  return s;
}

TEST(ConnectionStatus, FirstMatchingRowWins) {
  // Rows that satisfy two conditions fix their order: "failed" beats an online tunnel, and an
  // online tunnel beats "preparing". A stopped tunnel counts as revoked through its stop record or
  // through a last message asking to sign in again, but not when the cause is "token_reissued".
  // States are matched by exact case, so "Checking" and "Online" fall through to later rows.
  struct Case {
    std::string_view name;
    std::optional<api::Status> status;
    Tone tone;
    std::string_view label, title, detail;
  } cases[] = {
      {"no status", std::nullopt, Tone::Neutral, "未连接", "正在启动 Halvane…", ""},
      {"failed runtime beats an online tunnel", status("failed", "online"), Tone::Err, "启动异常",
       "Halvane 后台服务没能启动", "请到「设置 › 通用」点「重新准备后台服务」再试一次。"},
      {"tunnel rows come before preparing", status("preparing", "online"), Tone::Ok, "已连接",
       "已连接", "AI 助手可以通过下面的 MCP 地址使用这台电脑上的项目。"},
      {"paused", status("ready", "paused"), Tone::Warn, "已暂停", "远程访问已暂停",
       "AI 助手暂时无法使用这台电脑。MCP 地址不变，恢复后可继续使用；重启 Halvane 后仍保持暂停。"},
      {"rebinding", status("ready", "stopped", "checking"), Tone::Warn, "正在恢复", "正在恢复连接…",
       "正在恢复连接…"},
      {"revoked", status("ready", "stopped", "", std::nullopt, stop("revoked", std::nullopt)),
       Tone::Err, "已断开", "这台电脑需要重新连接", "这台电脑的连接已失效，正在自动重新连接…"},
      {"asked to sign in again, no stop record",
       status("ready", "stopped", "", "请重新登录后再试", std::nullopt), Tone::Err, "已断开",
       "这台电脑需要重新连接", "这台电脑的连接已失效，正在自动重新连接…"},
      {"reissued token is not a revocation",
       status("ready", "stopped", "", "网络中断", stop("revoked", "token_reissued")), Tone::Err,
       "已断开", "连接已断开", "网络中断"},
      {"bind state compared exactly", status("ready", "stopped", "Checking"), Tone::Err, "已断开",
       "连接已断开", "这台电脑可能已从账号中移除。"},
      {"connecting", status("ready", "connecting"), Tone::Warn, "正在连接", "正在连接…",
       "网络不稳定或暂时断开，Halvane 会自动重试。"},
      {"preparing", status("preparing", ""), Tone::Warn, "准备中", "正在准备 Halvane…",
       "第一次使用需要一点时间。"},
      {"anything else shows the last message", status("ready", "", "", "稍等"), Tone::Neutral,
       "未连接", "尚未连接", "稍等"},
      {"anything else without a message", status("", "Online"), Tone::Neutral, "未连接", "尚未连接",
       ""},
  };
  for (const auto& c : cases) {
    const auto t = text::connection_status(c.status);
    EXPECT_EQ(t.tone, c.tone) << c.name;
    EXPECT_EQ(t.label, c.label) << c.name;
    EXPECT_EQ(t.title, c.title) << c.name;
    EXPECT_EQ(t.detail, c.detail) << c.name;
  }
}

TEST(DisconnectReason, RevokedThenStopMessageThenLastMessageThenFallback) {
  // The first row offers all the sources at once, and the revocation text wins over both messages.
  // Each later row takes one source away; an empty message counts as missing, so the search goes
  // on down to the fixed fallback.
  struct Case {
    api::Status status;
    std::string_view reason;
  } cases[] = {
      {status("", "stopped", "", "请重新登录", stop("revoked", "expired", "被撤销")),
       "这台电脑的连接已失效，正在自动重新连接…"},
      {status("", "stopped", "", "上一条", stop("closed", std::nullopt, "服务端关闭")),
       "服务端关闭"},
      {status("", "stopped", "", "上一条", stop("closed", std::nullopt, "")), "上一条"},
      {status("", "stopped", "", "", std::nullopt), "这台电脑可能已从账号中移除。"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::disconnect_reason(c.status), c.reason);
}

TEST(ReconnectText, RetryDelayInSecondsOrWholeMinutes) {
  // Below 60 the delay is shown in seconds, and from there in minutes rounded up: 60 gives 1 and
  // 61 gives 2. A missing delay reads as 0 seconds. UINT64_MAX is 307445734561825860 minutes and
  // 15 seconds, so it must end in 861; adding 59 before dividing would overflow. The bind message
  // is used while checking and ignored while retrying.
  struct Case {
    std::string_view state;
    std::optional<std::uint64_t> secs;
    std::optional<std::string> message;
    std::string_view text;
  } cases[] = {
      {"retrying", std::nullopt, std::nullopt, "网络不可用，0 秒后自动重试"},
      {"retrying", 59, std::nullopt, "网络不可用，59 秒后自动重试"},
      {"retrying", 60, std::nullopt, "网络不可用，1 分钟后自动重试"},
      {"retrying", 61, std::nullopt, "网络不可用，2 分钟后自动重试"},
      {"retrying", 90, "ignored", "网络不可用，2 分钟后自动重试"},
      {"retrying", UINT64_MAX, std::nullopt, "网络不可用，307445734561825861 分钟后自动重试"},
      {"checking", 5, "正在核对这台电脑", "正在核对这台电脑"},
      {"checking", std::nullopt, "", "正在恢复连接…"},
      {"failed", 5, "x", ""},
  };
  for (const auto& c : cases) {
    auto s = status("ready", "stopped", std::string(c.state));
    s.bind.next_retry_in_secs = c.secs;
    s.bind.message = c.message;
    EXPECT_EQ(text::reconnect_text(s), c.text) << c.state << " " << c.secs.value_or(0);
  }
}

TEST(ConnectionDetail, OnlyForAStoppedTunnel) {
  // A failed or retrying bind state alone gives no detail; the tunnel must also be stopped.
  EXPECT_FALSE(text::connection_detail(status("ready", "online", "failed")));
  EXPECT_FALSE(text::connection_detail(status("ready", "connecting", "retrying")));

  // A failed bind shows its own message, and an empty one gives way to the status's last message,
  // "网络中断". With no bind state the bind message is not used at all, as the "ignored" row shows.
  // Retrying is the one case with the Info tone, since it resolves by itself or tries again.
  struct Case {
    std::string_view state;
    std::optional<std::string> bind_message;
    text::ConnectionDetail expected;
  } cases[] = {
      {"failed",
       "次数已用完",
       {"连接已断开：次数已用完", true, true, text::DetailCause::BindFailed, Tone::Err}},
      {"failed",
       "",
       {"连接已断开：网络中断", true, true, text::DetailCause::BindFailed, Tone::Err}},
      {"retrying",
       std::nullopt,
       {"网络不可用，0 秒后自动重试", true, false, text::DetailCause::Reconnecting, Tone::Info}},
      {"",
       "ignored",
       {"连接已断开：网络中断", false, true, text::DetailCause::Disconnected, Tone::Err}},
  };
  for (const auto& c : cases) {
    auto s = status("ready", "stopped", std::string(c.state), "网络中断");
    s.bind.message = c.bind_message;
    const auto detail = text::connection_detail(s);
    // An ASSERT is needed because the lines below dereference the optional.
    ASSERT_TRUE(detail) << c.state;
    EXPECT_EQ(detail->text, c.expected.text) << c.state;
    EXPECT_EQ(detail->show_retry, c.expected.show_retry) << c.state;
    EXPECT_EQ(detail->show_account, c.expected.show_account) << c.state;
    EXPECT_EQ(detail->cause, c.expected.cause) << c.state;
    EXPECT_EQ(detail->tone, c.expected.tone) << c.state;
  }
}

TEST(TrayTooltip, VersionLabelAndRunningCalls) {
  const std::string head = "Halvane " + std::string(product::kVersion) + " · ";
  // Without a status the tooltip says it is starting and leaves out the 3 calls; zero calls are
  // left out as well.
  EXPECT_EQ(text::tray_tooltip(std::nullopt, 3), head + "正在启动");
  EXPECT_EQ(text::tray_tooltip(status("ready", "online"), 0), head + "已连接");
  EXPECT_EQ(text::tray_tooltip(status("ready", "paused"), 2), head + "已暂停 · 2 个调用进行中");
  // The largest count has 20 digits, which tests the 120 limit near its longest text. The limit is
  // in characters, not bytes, as a Chinese character here takes three bytes in UTF-8.
  EXPECT_LE(text::char_count(text::tray_tooltip(status("ready", "stopped"), UINT64_MAX)), 120u);
}

}  // namespace
