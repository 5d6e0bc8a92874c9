#pragma once

#include <QLabel>
#include <algorithm>
#include <string>

#include "settings_fixture.hpp"
#include "ui/pages/settings/account_section.hpp"

namespace settings_test {

using halvane::ui::pages::settings::AccountSection;

inline api::Account account(std::string email, std::int64_t devices, std::int64_t limit) {
  api::Account a;
  a.id = "u1";
  a.email = std::move(email);
  a.devices_count = devices;
  a.device_limit = limit;
  return a;
}

inline std::unexpected<api::ApiError> refusal(std::string message, std::uint16_t status = 500) {
  return std::unexpected(api::ApiError{"http", std::move(message), status});
}

// The settings fixture with the Store's account loaded ("a@b.c", 3 of 5 computers) and the
// security mails on.
class AccountFixture : public SettingsFixture {
 protected:
  AccountFixture() {
    core_.ok("GET /v1/notifications", R"({"notify_security":true})");
    link_->set_account(account("a@b.c", 3, 5));
    settle();
    link_->take_calls();
  }

  AccountSection* account_tab() const {
    return page_ ? page_->findChild<AccountSection*>() : nullptr;
  }
  // The Store's own account reads since the last call.
  long account_reads() {
    const auto calls = link_->take_calls();
    return std::ranges::count(calls, std::string("account"));
  }
  // The text of a callout or of a labelled widget, by id.
  QString text_of(const QString& id) const {
    QWidget* w = find(id);
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    auto* l = w ? w->findChild<QLabel*>() : nullptr;
    return l ? l->text() : QString();
  }
  QString button_label(const QString& id) const {
    auto* b = find<widgets::Button>(id);
    return b ? b->el().label() : QString();
  }
};

}  // namespace settings_test
