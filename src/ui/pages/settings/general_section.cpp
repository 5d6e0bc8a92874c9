/*
 * Keeps the general tab's state and carries out its actions. A click handler sets flags and starts
 * a request with state::spawn_request; the matching on_… method stores the result or the error
 * text, then asks renders_ for a render, which draws from the fields. Preparing the service and
 * changing the control level share busy_, while start at login has its own launch_busy_. The
 * constructor must build the computer card and add the memory card before the first render,
 * because the other cards are placed around them.
 */
#include "ui/pages/settings/general_section.hpp"

#include <QVBoxLayout>
#include <chrono>
#include <system_error>

#include "api/permissions.hpp"
#include "api/remote_access.hpp"
#include "autostart/launch_agent.hpp"
#include "autostart/login_item.hpp"
#include "sys/open.hpp"
#include "text/confirm_questions.hpp"
#include "ui/pages/memory/memory_settings.hpp"
#include "ui/pages/settings/level_cards.hpp"
#include "ui/runtime.hpp"
#include "ui/state/confirm_then.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/widgets/flex.hpp"

namespace halvane::ui::pages::settings {
namespace {

using platform::PrivacyPermission;
using state::ToastKind;

constexpr std::chrono::milliseconds kPermissionWatch{2000};

// Only the file: asking the service manager whether the job is disabled waits for a child
// process, which the background read does.
bool launch_agent_file_exists() {
  // Without a path the answer is false. The error_code overload keeps a failed file check from
  // throwing, so it too reads as not present.
  const auto path = autostart::launch_agent_plist_path();
  std::error_code error;
  return path && std::filesystem::is_regular_file(*path, error);
}

}  // namespace

// The privacy permissions and the agent file are read right here, so the first render already has
// values for them. The level and the command policy start as none and appear once their requests
// answer.
GeneralSection::GeneralSection(state::Store& store, std::filesystem::path exe, QWidget* parent)
    : QWidget(parent),
      store_(&store),
      exe_(std::move(exe)),
      screen_recording_(platform::has_privacy_permission(PrivacyPermission::ScreenRecording)),
      accessibility_(platform::has_privacy_permission(PrivacyPermission::Accessibility)),
      launch_at_login_(launch_agent_file_exists()),
      renders_(this, [this] { render(); }) {
  setObjectName("general-section");
  column_ = widgets::vbox(this, 16);
  // These may start before the cards exist, since their result handlers set fields and request a
  // render without touching a widget.
  load_policy();
  load_level();
  watch_permissions();
  load_launch_at_login();
  // Order matters: the computer card, then the memory card, then render(), whose slot numbers
  // count on these two standing between the run card and the advanced card.
  column_->addWidget(build_computer_card());
  memory_ = memory::create_memory_sections(store);
  column_->addWidget(memory_);
  connect(store_, &state::Store::changed, this, [this] { renders_.request(); });
  render();
}

void GeneralSection::load_policy() {
  state::spawn_request(
      this, [] { return api::get_policy(); },
      [](GeneralSection& section, std::expected<bool, api::ApiError> result) {
        section.on_policy_loaded(std::move(result));
      });
}

void GeneralSection::load_level() {
  state::spawn_request(
      this, [] { return api::get_computer_level(); },
      [](GeneralSection& section, std::expected<std::int64_t, api::ApiError> result) {
        section.on_level_loaded(std::move(result));
      });
}

void GeneralSection::on_policy_loaded(std::expected<bool, api::ApiError> result) {
  // A failed reading shows no error; it resets the value to none, which hides the switch.
  allow_commands_ = result ? std::optional<bool>(*result) : std::nullopt;
  renders_.request();
}

void GeneralSection::on_level_loaded(std::expected<std::int64_t, api::ApiError> result) {
  // As with the policy, failure means none, and here that hides the whole computer card.
  level_ = result ? std::optional<std::int64_t>(*result) : std::nullopt;
  renders_.request();
}

// Follows up the constructor's file check with the full answer, which may differ, for instance
// when the file exists but the job is disabled.
void GeneralSection::load_launch_at_login() {
  state::spawn_request(
      this, [] { return autostart::launch_at_login_enabled(); },
      [](GeneralSection& section, bool enabled) { section.on_launch_at_login_read(enabled); });
}

void GeneralSection::on_launch_at_login_read(bool enabled) {
  // This reading may have begun before the user's click and would put the old value back. The flag
  // is never cleared, as the section then knows the value from its own change.
  if (launch_changed_) return;
  launch_at_login_ = enabled;
  renders_.request();
}

void GeneralSection::on_launch_at_login_click(bool on) {
  if (launch_busy_) return;
  launch_busy_ = true;
  launch_changed_ = true;
  error_.clear();
  renders_.request();
  // The work takes copies of the target and the path, so it needs nothing from the section while
  // it runs.
  state::spawn_request(
      this, [on, exe = exe_] { return autostart::set_launch_at_login(on, exe); },
      [on](GeneralSection& section, std::expected<void, std::string> result) {
        section.on_launch_at_login_set(std::move(result), on);
      });
}

// The shown value moves only on success; after a failure the switch keeps its earlier position and
// the error callout gives the reason.
void GeneralSection::on_launch_at_login_set(std::expected<void, std::string> result, bool on) {
  launch_busy_ = false;
  if (result) {
    launch_at_login_ = on;
    store_->push_toast(on ? "已开启登录时自动启动" : "已关闭登录时自动启动", ToastKind::Info);
  } else {
    error_ = result.error();
  }
  renders_.request();
}

// Asks the system for the permission, then opens the settings pane: true selects accessibility,
// false screen recording. Nothing here records a grant; refresh_permissions() picks it up at its
// next reading.
void GeneralSection::open_permission(PrivacyPermission permission) {
  platform::request_privacy_permission(permission);
  if (auto opened = sys::open_privacy_settings(permission == PrivacyPermission::Accessibility);
      !opened) {
    error_ = opened.error();
  }
  renders_.request();
}

// Each run sets up the next one, so call this once: a second call would start another endless
// chain beside the first.
void GeneralSection::watch_permissions() {
  Runtime::current().scheduler().after(kPermissionWatch, this, [this] {
    refresh_permissions();
    watch_permissions();
  });
}

void GeneralSection::refresh_permissions() {
  const bool screen = platform::has_privacy_permission(PrivacyPermission::ScreenRecording);
  const bool accessibility = platform::has_privacy_permission(PrivacyPermission::Accessibility);
  // Most readings change nothing, and leaving here spares a render every two seconds.
  if (screen == screen_recording_ && accessibility == accessibility_) return;
  screen_recording_ = screen;
  accessibility_ = accessibility;
  renders_.request();
}

void GeneralSection::ensure_runtime() {
  // busy_ is also set during a level change, so the service is not prepared while one is under
  // way.
  if (busy_) return;
  busy_ = true;
  error_.clear();
  renders_.request();
  state::spawn_request(
      this, [] { return api::ensure_runtime(); },
      [](GeneralSection& section, std::expected<api::Json, api::ApiError> result) {
        section.on_runtime_ensured(std::move(result));
      });
}

void GeneralSection::on_runtime_ensured(std::expected<api::Json, api::ApiError> result) {
  busy_ = false;
  if (result) {
    store_->push_toast("后台服务已重新准备", ToastKind::Success);
    // The answer's content is not used; a fresh status is what brings the advanced card up to
    // date.
    store_->refresh_status();
  } else {
    error_ = result.error().message;
  }
  renders_.request();
}

// Turning commands on takes effect at once, turning them off asks first. The switch keeps its
// value until the core answers, so a declined question needs no undoing.
void GeneralSection::on_allow_commands_click(bool current) {
  error_.clear();
  renders_.request();
  if (!current) {
    set_allow_commands(true);
    return;
  }
  state::confirm_then(this, text::disable_commands_question(),
                      [](GeneralSection& section) { section.set_allow_commands(false); });
}

void GeneralSection::set_allow_commands(bool value) {
  state::spawn_request(
      this, [value] { return api::set_policy(value); },
      [](GeneralSection& section, std::expected<bool, api::ApiError> result) {
        section.on_allow_commands_set(std::move(result));
      });
}

// The switch and the toast tell what the core stored, which may differ from what was asked.
void GeneralSection::on_allow_commands_set(std::expected<bool, api::ApiError> result) {
  if (result) {
    allow_commands_ = *result;
    store_->push_toast(*result ? "已允许 AI 助手运行命令" : "已禁止 AI 助手运行命令",
                       ToastKind::Info);
  } else {
    error_ = result.error().message;
  }
  renders_.request();
}

void GeneralSection::on_level_click(std::int64_t target) {
  // A level of none equals no target, so it does not block a click. At level 2, a click on 2 does
  // nothing, 0 is set without a question, and 1 asks first although it is lower.
  if (busy_ || level_ == target) return;
  if (target == 0) {
    set_computer_level(0);
    return;
  }
  state::confirm_then(this, text::computer_level_question(target),
                      [target](GeneralSection& section) { section.set_computer_level(target); });
}

// busy_ stays set until on_level_set(), which clears it on success and failure alike; a path that
// skipped it would leave the level cards and the prepare button blocked.
void GeneralSection::set_computer_level(std::int64_t target) {
  busy_ = true;
  error_.clear();
  renders_.request();
  state::spawn_request(
      this, [target] { return api::set_computer_level(target); },
      [](GeneralSection& section, std::expected<std::int64_t, api::ApiError> result) {
        section.on_level_set(std::move(result));
      });
}

void GeneralSection::on_level_set(std::expected<std::int64_t, api::ApiError> result) {
  busy_ = false;
  if (result) {
    // Takes the level from the core's answer, not from the click, and picks the toast by it too.
    // After an error the old level stays.
    level_ = *result;
    store_->push_toast(*result == 0 ? "已关闭 AI 助手控制电脑" : "已更新 AI 助手控制电脑的权限",
                       ToastKind::Info);
  } else {
    error_ = result.error().message;
  }
  renders_.request();
}

}  // namespace halvane::ui::pages::settings
