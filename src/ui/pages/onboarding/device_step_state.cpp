/*
 * Turns status and account data into what the device step shows. Live data enters through
 * derive_state and sample data through preview_state; both end in classify_status, so a preview is
 * graded by the same rules as a real status. quota_screen then works from the resulting state, and
 * nothing is kept between calls.
 */
#include "ui/pages/onboarding/device_step_state.hpp"

#include "base/unicode.hpp"
#include "text/connection.hpp"
#include "text/device_texts.hpp"

namespace halvane::ui::pages {
namespace {

constexpr std::size_t kMaxNameChars = 64;

struct PreviewCase {
  std::string_view label;
  std::string_view bind_state;
  std::optional<std::string_view> kind;
  std::int64_t limit;
  std::int64_t count;
  std::optional<std::string_view> message;
};

// The index is the preview case number. Two quota_full rows share limit 2 but differ in kind: one
// has both slots taken, the other still has one free.
constexpr PreviewCase kCases[kPreviewCases] = {
    {"注册", "not_bound", std::nullopt, 2, 1, std::nullopt},
    {"检查中", "retrying", std::nullopt, 2, 1, "无法连接网关"},
    {"失败", "failed", std::nullopt, 2, 1, "无法连接网关,已停止自动重试"},
    {"名额已满", "quota_full", "slots", 2, 2, std::nullopt},
    {"次数用完", "quota_full", "allowance", 2, 1, std::nullopt},
    {"上限为 0", "quota_full", "slots", 0, 0, std::nullopt},
};

std::optional<std::string> owned(std::optional<std::string_view> text) {
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

}  // namespace

DeviceStepState derive_state(const state::StoreState& store) {
  DeviceStepState out;
  if (store.status) out.status = *store.status;
  // A hold counts only while it carries the auth revision of the current status; one left from
  // another revision is ignored.
  const bool hold =
      store.onboarding_hold && store.onboarding_hold->auth_revision == out.status.auth_revision;
  out.level = state::classify_status(out.status, store.account, hold);
  out.account = store.account;
  return out;
}

// The modulo keeps large case numbers inside the table: 7 gives case 1.
std::string_view preview_case_label(std::uint8_t preview_case) {
  return kCases[preview_case % kPreviewCases].label;
}

DeviceStepState preview_state(std::uint8_t preview_case) {
  const PreviewCase& c = kCases[preview_case % kPreviewCases];
  DeviceStepState out;
  out.status.logged_in = true;
  out.status.bind = preview_bind(std::string(c.bind_state), owned(c.kind), owned(c.message));
  api::Account account;
  account.email = "demo@example.com";
  account.device_limit = c.limit;
  account.devices_count = c.count;
  out.account = account;
  out.level = state::classify_status(out.status, out.account, false);
  return out;
}

api::BindStatus preview_bind(std::string state, std::optional<std::string> kind,
                             std::optional<std::string> message) {
  api::BindStatus bind;
  bind.state = std::move(state);
  bind.kind = std::move(kind);
  bind.message = std::move(message);
  if (api::bind_state_of(bind) == api::BindState::Retrying) bind.next_retry_in_secs = 30;
  return bind;
}

std::string device_name(std::string_view typed) {
  // Trimming comes first, so blanks alone give the default name and outer blanks do not use up the
  // 64 characters.
  const std::string_view name = text::trim_white_space(typed);
  if (name.empty()) return "我的电脑";
  return text::take_chars(name, kMaxNameChars);
}

std::string checking_line(const api::Status& status) {
  const api::BindStatus& bind = status.bind;
  // From attempt 2 on, or once there is a message, the reconnect text takes over.
  if (api::bind_state_of(bind) == api::BindState::Checking && bind.attempt < 2 && !bind.message) {
    return "正在确认这台电脑是否已登记…";
  }
  return text::reconnect_text(status);
}

QuotaScreen quota_screen(const DeviceStepState& state, bool idle) {
  const bool no_slots = state.level == state::StatusLevel::NoDeviceSlots;
  // While the account is unknown, 2 of 2 is assumed.
  const std::int64_t limit = no_slots ? 0 : state.account ? state.account->device_limit : 2;
  const std::int64_t count = state.account ? state.account->devices_count : 2;
  text::SlotNotice notice = text::device_slot_notice(state.status, limit, count);
  QuotaScreen out{std::move(notice.title), std::move(notice.body), std::move(notice.hint), no_slots,
                  false};
  const bool allowance = api::allowance_exhausted(state.status.bind);
  if (!state.account && !no_slots && !allowance) out.title = "设备数量已满";
  // A known account with a free slot is needed: 1 of 2 passes, 2 of 2 does not. An exhausted
  // allowance blocks registering even with a slot free.
  out.register_enabled = !no_slots && idle && state.account && !allowance &&
                         state.account->device_limit > 0 &&
                         state.account->devices_count < state.account->device_limit;
  return out;
}

}  // namespace halvane::ui::pages
