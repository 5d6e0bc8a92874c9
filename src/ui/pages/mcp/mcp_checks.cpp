// The tool checks, one service at a time, and the OAuth login of a remote service: started
// here, completed by the user in the browser the core opens, watched once a second.
#include <QClipboard>
#include <QGuiApplication>

#include "ui/pages/mcp/mcp.hpp"
#include "ui/pages/mcp/services.hpp"
#include "ui/runtime.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/widgets/qstring.hpp"

namespace halvane::ui::pages::mcp {

using state::ToastKind;
using widgets::qs;

namespace {

constexpr const char* kLoginTimedOut = "等待授权超时，请重新登录";

}  // namespace

// Starts at most one check and is called again by apply_check, so the services are taken in turn;
// checking_id_ marks the running one. With A cached, B disabled and C and D unchecked, it starts
// C, then D after C's answer, then finds nothing and the chain ends.
void Mcp::check_tools() {
  if (checking_id_ || !services_) return;
  for (const auto& service : *services_) {
    if (!is_enabled(service) || ToolListCache::get(service.id)) continue;
    ToolListCache::set(service.id, tool_state::Checking{});
    checking_id_ = service.id;
    renders_.request();
    // The id is copied into both lambdas because a reload may replace services_ during the
    // request.
    state::spawn_request(
        this, [id = service.id] { return api::list_provider_tools(id); },
        [id = service.id](Mcp& page, std::expected<api::ProviderTools, api::ApiError> result) {
          page.apply_check(id, std::move(result));
        });
    return;
  }
}

void Mcp::apply_check(const std::string& id,
                      std::expected<api::ProviderTools, api::ApiError> result) {
  // Must be cleared before the check_tools call at the end, which returns at once while an id is
  // set.
  checking_id_.reset();
  ToolState found;
  if (!result) {
    found = tool_state::Failed{result.error().message};
  } else if (result->ok) {
    found = tool_state::Tools{std::move(result->tools)};
  } else if (result->login_required) {
    found = tool_state::NeedsLogin{result->error.value_or("需要先登录这个服务")};
  } else {
    found = tool_state::Failed{result->error.value_or("读取工具列表失败")};
  }
  // Failures are stored too; without an entry, check_tools would pick the same service again and
  // not get past it.
  ToolListCache::set(id, std::move(found));
  renders_.request();
  check_tools();
}

void Mcp::recheck_all() {
  if (services_) {
    for (const auto& service : *services_) {
      if (!is_enabled(service)) continue;
      const auto found = ToolListCache::get(service.id);
      // The running check keeps its entry, as its answer will overwrite it; apply_check then goes
      // on to the services whose entries are removed here.
      if (found && !std::holds_alternative<tool_state::Checking>(*found)) {
        ToolListCache::remove(service.id);
      }
    }
  }
  check_tools();
  renders_.request();
}

// If another check is running, check_tools does nothing now and this service is reached later in
// the chain.
void Mcp::retry(const std::string& id) {
  ToolListCache::remove(id);
  check_tools();
  renders_.request();
}

void Mcp::start_login(const std::string& id) {
  if (pending_login_) return;
  // Numbers this login so that answers to an earlier one can be told apart and dropped.
  const std::uint64_t generation = ++login_generation_;
  pending_login_ = PendingLogin{id, {}};
  error_text_.clear();
  renders_.request();
  state::spawn_request(
      this, [id] { return api::start_remote_mcp_login(id); },
      [generation, id](Mcp& page, std::expected<api::R, api::ApiError> result) {
        page.apply_login_started(generation, id, std::move(result));
      });
}

void Mcp::apply_login_started(std::uint64_t generation, const std::string& id,
                              std::expected<api::R, api::ApiError> result) {
  // Cancelling login 1 raises the counter to 2, so its late answer stops here instead of bringing
  // the banner back.
  if (generation != login_generation_) return;
  if (!result) {
    pending_login_.reset();
    error_text_ = result.error().message;
    renders_.request();
    return;
  }
  pending_login_ = PendingLogin{id, result->auth_url};
  renders_.request();
  // The time limit counts from this moment, not from the click, and each cycle passes the same
  // start on.
  wait_for_oauth(id, generation, Runtime::current().clock().mono());
}

// One cycle: a second's pause, then one status read; the next cycle starts only after this
// one's answer, so reads never overlap.
void Mcp::wait_for_oauth(const std::string& id, std::uint64_t generation,
                         std::chrono::steady_clock::time_point started) {
  Runtime::current().scheduler().after(kLoginPoll, this, [this, id, generation, started] {
    state::spawn_request(
        this, [id] { return api::get_remote_mcp_login(id); },
        [id, generation, started](Mcp& page,
                                  std::expected<api::LoginStatus, api::ApiError> result) {
          // Measured when the answer arrives, and the answer is still read: an Authorized result
          // after the limit completes the login.
          const bool timed_out = Runtime::current().clock().mono() - started > kLoginLimit;
          if (page.apply_login_status(generation, timed_out, result) == Poll::Continue) {
            page.wait_for_oauth(id, generation, started);
          }
        });
  });
}

Mcp::Poll Mcp::apply_login_status(std::uint64_t generation, bool timed_out,
                                  const std::expected<api::LoginStatus, api::ApiError>& result) {
  if (generation != login_generation_ || !pending_login_) return Poll::Stop;
  if (!result) {
    // A failed read is not taken as a failed login; polling goes on until the limit.
    if (!timed_out) return Poll::Continue;
    end_login(kLoginTimedOut);
    return Poll::Stop;
  }
  // Copied because pending_login_ is reset before the reload, and the toast and the cache need the
  // id.
  const std::string id = pending_login_->id;
  switch (result->login_state()) {
    case api::LoginState::Pending:
      if (!timed_out) return Poll::Continue;
      end_login(kLoginTimedOut);
      break;
    case api::LoginState::Failed:
      end_login(result->message.value_or("登录失败"));
      break;
    case api::LoginState::Authorized:
      store_->push_toast(QStringLiteral("已登录 %1，正在检测工具…").arg(qs(id)),
                         ToastKind::Success);
      pending_login_.reset();
      ToolListCache::remove(id);
      renders_.request();
      // The cache entry is gone by now, so the check_tools call in apply_list asks for the tools
      // again under the new login.
      reload();
      break;
    case api::LoginState::Other:
      end_login("登录被中断，请重新登录");
      break;
  }
  return Poll::Stop;
}

void Mcp::end_login(std::optional<std::string> text) {
  pending_login_.reset();
  // Without a text, an error already shown stays.
  if (text) error_text_ = std::move(*text);
  renders_.request();
}

void Mcp::cancel_login() {
  if (!pending_login_) return;
  const std::string id = pending_login_->id;
  pending_login_.reset();
  // Resetting pending_login_ is not enough: apply_login_started tests only the number and would
  // set it again.
  ++login_generation_;
  renders_.request();
  // Sends a logout for the service as well; the page ignores the answer, so a failure here is not
  // shown.
  state::spawn_request(
      this, [id] { return api::logout_remote_mcp(id); },
      [](Mcp&, std::expected<api::Json, api::ApiError>) {});
}

void Mcp::logout(const std::string& id) {
  state::spawn_request(
      this, [id] { return api::logout_remote_mcp(id); },
      [id](Mcp& page, std::expected<api::Json, api::ApiError> result) {
        page.apply_logout(id, std::move(result));
      });
}

void Mcp::apply_logout(const std::string& id, std::expected<api::Json, api::ApiError> result) {
  if (!result) {
    error_text_ = result.error().message;
    renders_.request();
    return;
  }
  store_->push_toast(QStringLiteral("已退出登录 %1").arg(qs(id)), ToastKind::Info);
  // The tools were found before the logout; removing them lets the reload lead to a new check.
  ToolListCache::remove(id);
  reload();
}

void Mcp::copy_login_link() {
  // Tested here as well as in the banner, since the login may have ended between drawing the
  // button and the click.
  if (!pending_login_ || pending_login_->auth_url.empty()) return;
  QGuiApplication::clipboard()->setText(qs(pending_login_->auth_url));
  store_->push_toast(QStringLiteral("已复制授权链接，可粘贴到浏览器打开"), ToastKind::Success);
}

}  // namespace halvane::ui::pages::mcp
