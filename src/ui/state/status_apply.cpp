// What a new status of the core means for the Store.
#include "ui/runtime.hpp"
#include "ui/state/store.hpp"

namespace halvane::ui::state {
namespace {

// Notices older than this were already seen, or missed, when the window was closed.
constexpr std::uint64_t kNoticeToastMaxAgeSecs = 60;

bool is_paused(const api::Status& status) { return api::tunnel_paused(status); }

bool core_texts_equal(const api::Status& a, const api::Status& b) {
  return a.runtime == b.runtime && a.tunnel == b.tunnel && a.server_state == b.server_state &&
         a.runner_state == b.runner_state;
}

// With no earlier status this is true, so the first reply also loads the account. A new revision
// counts even when both statuses are signed in.
bool sign_in_changed(const std::optional<api::Status>& old, const api::Status& now) {
  return !old || old->auth_revision != now.auth_revision || old->logged_in != now.logged_in;
}

// A time in the future counts as now.
std::uint64_t notice_age_secs(std::uint64_t at, std::int64_t now_ms) {
  // Clamped at zero, so a negative clock cannot wrap when made unsigned. With `at` 100 and a clock
  // of 160999 ms, now is 160 and the age 60, which still passes the toast limit.
  const std::uint64_t now_secs = now_ms > 0 ? static_cast<std::uint64_t>(now_ms / 1000) : 0;
  return at > now_secs ? 0 : now_secs - at;
}

}  // namespace

void Store::apply_status(std::expected<api::Status, api::ApiError> reply) {
  state_.status_in_flight = false;
  // Only the first failure in a row notifies the views.
  if (!reply) {
    // The last good status stays; views show that the core is not answering.
    if (!std::exchange(state_.status_failed, true)) emit changed();
    return;
  }
  // Tested before the flags below are overwritten. A core that was slow to answer at startup has
  // no earlier success, so it gives no toast.
  if (state_.status_failed && state_.status_seen) {
    push_toast(QStringLiteral("Halvane 后台服务意外停止，已自动重启"), ToastKind::Info);
  }
  state_.status_failed = false;
  state_.status_seen = true;

  std::optional<api::Status> old = std::exchange(state_.status, std::nullopt);
  const api::Status& now = *reply;
  const bool sign_in_change = sign_in_changed(old, now);
  if (sign_in_change) {
    // Raising the sequence makes an account reply still under way stale.
    ++state_.account_seq;
    state_.account.reset();
    state_.account_loading = now.logged_in;
    state_.account_error.reset();
  }
  if (now.logged_in) {
    // A hold belongs to one auth revision; a different sign-in drops it.
    if (state_.onboarding_hold && state_.onboarding_hold->auth_revision != now.auth_revision) {
      state_.onboarding_hold.reset();
    }
    if (state_.registration_sent != now.auth_revision) state_.registration_sent.reset();
  } else {
    state_.onboarding_hold.reset();
    state_.registration_sent.reset();
    state_.jobs.reset();
    state_.jobs_error.clear();
  }
  // These comparisons must come before the move below: `now` refers into `reply`, whose contents
  // are then gone.
  const bool changed_status = !old || *old != now;
  const bool core_texts_moved = !old || !core_texts_equal(*old, now);
  const bool tell = !old || is_paused(*old) != is_paused(now);
  state_.status = std::move(*reply);

  if (state_.status->notice) {
    apply_notice(*state_.status->notice);
  } else {
    // With no notice reported, the dismissal is forgotten, so a later address change shows again.
    state_.address_notice_dismissed = false;
  }
  if (sign_in_change && state_.status->logged_in) refresh_account();
  // Only a list that is already known is read again, with a fresh retry budget, since the core's
  // changed state may alter it.
  if (state_.projects && core_texts_moved) {
    state_.project_retries = 0;
    refresh_projects();
  }
  if (tell) tell_host("refresh");
  if (changed_status) emit changed();
  emit status_applied();
}

void Store::apply_notice(const api::Notice& notice) {
  const api::NoticeKind kind = api::notice_kind_of(notice);
  if (kind != api::NoticeKind::AddressChanged) state_.address_notice_dismissed = false;
  const std::uint64_t seen = state_.last_notice_seq.value_or(0);
  const bool toasted_kind =
      kind == api::NoticeKind::ReRegistered || kind == api::NoticeKind::CredentialsRefreshed;
  // The sequence keeps a notice that repeats in every status from toasting twice: after 4, notice
  // 5 toasts once, and the next status with 5 does not.
  if (toasted_kind && notice.seq > seen &&
      notice_age_secs(notice.at, Runtime::current().clock().wall_ms()) <= kNoticeToastMaxAgeSecs) {
    push_toast(QString::fromStdString(notice.text), ToastKind::Success);
  }
  // Recorded for every kind and age, so a notice too old to toast is also done with.
  if (!state_.last_notice_seq || notice.seq > *state_.last_notice_seq) {
    state_.last_notice_seq = notice.seq;
  }
}

}  // namespace halvane::ui::state
