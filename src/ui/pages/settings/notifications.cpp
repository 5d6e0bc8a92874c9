/*
 * Loads the notification preferences, shows the security mail setting as a switch and saves
 * changes to it. Replies and user actions only alter the fields error_, prefs_, saving_ and
 * unsupported_, then ask renders_ for a render, which condenses them into a Body for the section
 * under the title. A toggle runs through set, a PUT request and on_saved, and prefs_ changes only
 * when a reply succeeds.
 */
#include "ui/pages/settings/notifications.hpp"

#include <QVBoxLayout>

#include "ui/pages/settings/settings_widgets.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/state/store_handle.hpp"
#include "ui/widgets/controls.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text.hpp"

namespace halvane::ui::pages::settings {
namespace {

using Reply = std::expected<api::NotificationPrefs, api::ApiError>;

}  // namespace

Notifications::Notifications(QWidget* parent)
    : QWidget(parent), renders_(this, [this] { render(); }) {
  setObjectName("notifications");
  // card() fills column_ through its reference parameter, so this has to run before anything is
  // added to column_.
  widgets::vbox(this)->addWidget(card("notify-card", column_));
  column_->addWidget(widgets::section_title(QStringLiteral("邮件提醒")));
  state::spawn_request(
      this, [] { return api::notification_prefs("GET", std::nullopt); },
      [](Notifications& card, Reply result) { card.on_loaded(std::move(result)); });
  // Draws the loading line at once, as prefs_ is still empty here.
  render();
}

void Notifications::on_loaded(Reply result) {
  if (result) {
    prefs_ = *result;
  } else if (result.error().status == 404) {
    unsupported_ = true;
  } else {
    error_ = result.error().message;
  }
  renders_.request();
}

void Notifications::toggle_security() {
  if (prefs_) set(!prefs_->notify_security);
}

void Notifications::set(bool notify_security) {
  // Without loaded preferences there is nothing to base the PUT body on, and a second save must
  // not overlap the first.
  if (saving_ || !prefs_) return;
  saving_ = true;
  error_.clear();
  renders_.request();
  // Starts from a copy of the stored preferences, so the other fields are sent back as they were.
  api::NotificationPrefs wanted = *prefs_;
  wanted.notify_security = notify_security;
  state::spawn_request(
      this, [body = wanted.to_json()] { return api::notification_prefs("PUT", body); },
      [](Notifications& card, Reply result) { card.on_saved(std::move(result)); });
}

// The switch shows what the core stored, which may differ from what was asked.
void Notifications::on_saved(Reply result) {
  saving_ = false;
  if (result) {
    prefs_ = *result;
    state::toast(QStringLiteral("已更新邮件提醒"), state::ToastKind::Info);
  } else {
    // prefs_ is left alone: if it was on and switching it off fails, the switch is drawn on again,
    // below the error.
    error_ = result.error().message;
  }
  renders_.request();
}

void Notifications::render() {
  setVisible(!unsupported_);
  const std::optional<bool> shown =
      prefs_ ? std::optional<bool>(prefs_->notify_security) : std::nullopt;
  // Index 1 is the slot right after the section title.
  body_.place(column_, 1, Body{error_, shown, saving_},
              [this](const Body& m) { return render_body(m); });
}

QWidget* Notifications::render_body(const Body& m) {
  auto* body = new QWidget;
  auto* column = widgets::vbox(body);
  if (QWidget* error = card_error("notify-error", m.error)) column->addWidget(error);
  if (!m.notify_security) {
    column->addWidget(widgets::muted_text(QStringLiteral("加载中…")));
    return body;
  }
  auto* toggle = widgets::toggle_switch("notify-sec", *m.notify_security, m.saving);
  connect(toggle, &widgets::Mark::activated, this, [this] { toggle_security(); });
  column->addWidget(widgets::setting_row(
      QStringLiteral("安全提醒"),
      QStringLiteral(
          "有新设备加入账号、MCP 地址被重置、陌生 IP 首次访问你的电脑时发邮件。建议保持开启。"),
      toggle, true));
  return body;
}

}  // namespace halvane::ui::pages::settings
