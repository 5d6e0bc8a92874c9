/*
 * Sets up a settings page that tests can drive without a real core, and gives them helpers to read
 * what it shows. The constructor installs a Store on fake links, applies a settled status and
 * scripts a default reply for each device request. A test may replace replies before it calls
 * open(), which picks the tab in the Store, builds the page and lets its loads finish; show_page()
 * stops before that last step, so a test can act while replies are outstanding. The helpers look
 * at the page held in page_, so they need one to be open.
 */
#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "api/json.hpp"
#include "api/status.hpp"
#include "support/fake_store_links.hpp"
#include "support/fixture_home.hpp"
#include "support/live_store.hpp"
#include "support/scripted_core.hpp"
#include "support/ui_driver.hpp"
#include "ui/pages/settings/device_section.hpp"
#include "ui/pages/settings/settings.hpp"
#include "ui/state/store_handle.hpp"
#include "ui/style/pal.hpp"
#include "ui/style/theme.hpp"
#include "ui/widgets/button.hpp"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace settings_test {

using halvane::ui::pages::settings::DeviceSection;
using halvane::ui::pages::settings::Settings;
using halvane::ui::state::SettingsTab;
using halvane::ui::state::Store;
using halvane::ui::state::StoreHandle;
using halvane::ui::state::ToastKind;

inline constexpr const char* kAddress =
    "https://mcp.halvane.app/d/hlv_cap_0123456789abcdefghijklm/mcp";

// `extra` is pasted in as it stands before the closing brace, so it must bring its own leading
// comma, as in ,"a":1. Neither argument is escaped.
inline std::string device_json(const std::string& url, const std::string& extra = "") {
  return R"({"device_id":"d1","mcp_url":")" + url + "\"" + extra + "}";
}

// The question before an address reset, word for word.
inline void expect_reset_question(const test_support::AskedPrompt& asked) {
  EXPECT_EQ(asked.title, "重置 MCP 地址");
  EXPECT_EQ(asked.body,
            "重置后，旧地址会立刻失效，你所有电脑共用新地址。已经填到网页版 AI "
            "助手里的地址都要换成新的。确定重置？");
  EXPECT_EQ(asked.label, "重置");
  EXPECT_TRUE(asked.danger);
}

// The settings page on a Store whose own reads a fake link answers (signed in, registered) and
// whose views' requests a scripted core answers: this computer's address, no other computer, an
// empty policy and an empty log.
class SettingsFixture : public ::testing::Test, protected test_support::UiDriver {
 protected:
  SettingsFixture() {
    // The Store goes in first, because store() below reads it from the handle. The fakes it
    // receives are members with initializers, so they exist before this body runs.
    StoreHandle::install(std::make_unique<Store>(
        halvane::ui::state::PrefsFile(home_.path() / "desktop-ui.json"),
        halvane::ui::state::StoreLinks{link_, host_, sleeper_->sleeper(), updater_}));
    watch(store());
    style::install_pal(style::Pal::light());
    style::apply_theme_tokens(&window_, style::Pal::light());
    window_.resize(1000, 1400);
    // The link and the Store get the same status, so that a later read through the link does not
    // undo what was applied here.
    link_->set_status(test_support::settled_status());
    store().apply_status(test_support::settled_status());
    core_.ok("GET /v1/device", device_json(kAddress));
    core_.ok("GET /v1/devices", "[]");
    core_.ok("GET /v1/device/policy",
             R"({"ip_allowlist":[],"capability_ttl_days":null,"capability_expires_at":null})");
    core_.ok(
        "GET /v1/device/access-log",
        R"({"items":[],"next_before":null,"known_ips":[],"last_24h":{"requests":0,"denied":0},"retention_days":30})");
  }
  ~SettingsFixture() override {
    // The page holds a reference to the Store, so it must go before the reset; window_ would
    // otherwise delete it only after this body. If no page was opened the pointer is null, and
    // deleting null does nothing.
    delete page_.data();
    StoreHandle::reset();
    link_->close();
  }

  Store& store() { return StoreHandle::get(); }

  // Shows the page on `tab`; its opening loads wait for settle().
  Settings* show_page(SettingsTab tab) {
    // The tab is chosen before the page is built, so that the page starts on it and no other tab's
    // loads are sent. Use one page per test: the destructor deletes just the one page_ holds at
    // the end.
    store().open_settings(tab);
    page_ = new Settings(store(), &window_);
    page_->resize(window_.size());
    window_.show();
    page_->show();
    return page_;
  }
  Settings* open(SettingsTab tab) {
    show_page(tab);
    settle();
    return page_;
  }
  // Null when the page is gone or when another tab is shown, which tests use to see that the
  // section was removed.
  DeviceSection* section() const { return page_ ? page_->findChild<DeviceSection*>() : nullptr; }

  // Every visible label's text, one a line.
  QString shown_text() const {
    QStringList out;
    for (QLabel* label : page_->findChildren<QLabel*>()) {
      if (label->isVisibleTo(page_)) out << label->text();
    }
    return out.join('\n');
  }
  // A missing label gives a null QString, which compares equal to "", so use shown() to tell a
  // missing label from an empty one.
  QString label(const QString& id) const {
    auto* l = find<QLabel>(id);
    return l ? l->text() : QString();
  }
  // False both for a widget that does not exist and for one that is hidden.
  bool shown(const QString& id) const {
    QWidget* w = find(id);
    return w && w->isVisibleTo(page_);
  }
  // A live button: neither disabled nor loading.
  bool live(const QString& id) const {
    // A missing button is recorded as a failure as well as returning false, so a test that expects
    // a dead button cannot pass because of a wrong id.
    auto* button = find<widgets::Button>(id);
    EXPECT_NE(button, nullptr) << id.toStdString();
    return button && button->el().is_live();
  }
  // A new status from the core, as the Store's poll would apply it.
  void apply_status(const api::Status& status) {
    link_->set_status(status);
    store().apply_status(status);
  }
  std::vector<std::string> bodies(const std::string& route) const {
    std::vector<std::string> out;
    // A request without a body becomes "", so the result keeps one entry for each request, in the
    // order sent_to() gives.
    for (const auto& sent : core_.sent_to(route)) out.push_back(sent.body.value_or(""));
    return out;
  }

  test_support::FixtureHome home_;
  test_support::ScriptedCore core_;
  std::shared_ptr<test_support::FakeCoreLink> link_ =
      std::make_shared<test_support::FakeCoreLink>();
  std::shared_ptr<test_support::FakeHost> host_ = std::make_shared<test_support::FakeHost>();
  std::shared_ptr<test_support::FakeSleeper> sleeper_ =
      std::make_shared<test_support::FakeSleeper>();
  std::shared_ptr<test_support::FakeUpdateLink> updater_ =
      std::make_shared<test_support::FakeUpdateLink>();
  QWidget window_;
  // Becomes null by itself if the page is deleted elsewhere, which keeps the destructor from
  // deleting it twice.
  QPointer<Settings> page_;
};

}  // namespace settings_test
