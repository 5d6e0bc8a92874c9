/*
 * Runs the first-run flow inside a bare window, with fakes in place of everything outside the
 * interface. What the Store knows comes from the fake link, what the steps send goes to the
 * scripted core, and a test compares the shown texts with the bodies that arrived there. A test
 * usually sets a status or an account, calls open, then acts on widgets by id and settles before
 * it looks at the outcome. The free functions at the end build the statuses and accounts that such
 * tests begin with.
 */
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "support/fake_store_links.hpp"
#include "support/fixture_home.hpp"
#include "support/scripted_core.hpp"
#include "support/ui_driver.hpp"
#include "ui/pages/onboarding/onboarding.hpp"
#include "ui/state/store_handle.hpp"
#include "ui/style/pal.hpp"
#include "ui/style/theme.hpp"
#include "ui/widgets/button.hpp"

// Stands in the global namespace because QString does: GoogleTest finds the printer through the
// argument's namespace and then shows readable text when a comparison fails.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace onboarding_test {

using halvane::ui::pages::Onboarding;
using halvane::ui::state::Store;
using halvane::ui::state::StoreHandle;
using halvane::ui::state::ToastKind;

// A live Store installed for prompts and toasts, whose own reads (status, account) answer from
// `link_`; the steps' requests go to the scripted core `core_`. Background work runs when the
// test settles.
class OnboardingFixture : public ::testing::Test, protected test_support::UiDriver {
 protected:
  // The Store is installed before watch and before any flow is built, as both are handed a
  // reference to it.
  OnboardingFixture() {
    StoreHandle::install(std::make_unique<Store>(
        halvane::ui::state::PrefsFile(home_.path() / "desktop-ui.json"),
        halvane::ui::state::StoreLinks{link_, host_, sleeper_->sleeper(),
                                       halvane::ui::state::offline_store_links().updater}));
    watch(store());
    style::install_pal(style::Pal::light());
    style::apply_theme_tokens(&window_, style::Pal::light());
    window_.resize(900, 1100);
    // Answered for each test because the flow asks for this route even in preview mode.
    core_.ok("GET /v1/public-config", R"({"registration_mode":""})");
  }
  // The flow refers to the Store and must go before it. Leaving flow_ to its own destructor would
  // be too late, since members are destroyed only after this body has reset the Store.
  ~OnboardingFixture() override {
    flow_.reset();
    StoreHandle::reset();
    link_->close();
  }

  Store& store() { return StoreHandle::get(); }

  // The Store takes this status (and the account the link answers with) as from its own read.
  void set_status(const api::Status& status) {
    // The link learns the status first, so that a later read by the Store gives the same answer
    // instead of undoing this one.
    link_->set_status(status);
    store().apply_status(status);
    settle();
  }
  // Here the Store does read for itself, so the link must hold the account before the refresh.
  void set_account(const api::Account& account) {
    link_->set_account(account);
    store().refresh_account();
    settle();
  }

  // May be called again in one test: the new flow is built, then the former one is destroyed, and
  // pointers from the earlier call dangle. The flow takes the window's size as it is now, so
  // resize the window beforehand.
  Onboarding* open(bool preview = false) {
    flow_ = std::make_unique<Onboarding>(store(), preview, &window_);
    flow_->resize(window_.size());
    window_.show();
    flow_->show();
    settle();
    return flow_.get();
  }

  // The shown widget of this id: a replaced step lingers, hidden, until its deferred deletion.
  template <class T = QWidget>
  T* visible(const QString& id) const {
    for (T* w : window_.findChildren<T*>(id)) {
      if (w->isVisibleTo(&window_)) return w;
    }
    return nullptr;
  }
  // Declaring the overload by id hides the base class's click, so the one taking a widget is
  // offered again here.
  void click(QWidget* widget) { UiDriver::click(widget); }
  void click(const QString& id) {
    QWidget* widget = visible(id);
    ASSERT_NE(widget, nullptr) << id.toStdString();
    UiDriver::click(widget);
  }
  void type(const QString& id, const QString& text) {
    QWidget* field = visible(id);
    ASSERT_NE(field, nullptr) << id.toStdString();
    // One key event for each code point, carrying its text, so Chinese can be typed as well and a
    // character outside the basic plane is not split into two surrogates.
    for (char32_t c : text.toUcs4()) {
      QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString::fromUcs4(&c, 1),
                          Qt::NoModifier);
    }
    test_support::process_ui_events();
  }
  // Tries a label, then a button, then an input. An empty result can mean a missing widget as well
  // as an empty one.
  QString text_of(const QString& id) const {
    if (auto* label = visible<QLabel>(id)) return label->text();
    if (auto* button = visible<QAbstractButton>(id)) return button->text();
    if (auto* input = visible<QLineEdit>(id)) return input->text();
    return {};
  }
  // Every visible label's text in the flow, joined by newlines.
  QString shown_texts() const {
    QStringList out;
    for (QLabel* label : flow_->findChildren<QLabel*>()) {
      if (label->isVisibleTo(flow_.get())) out << label->text();
    }
    return out.join('\n');
  }
  // A button of the toolkit that nothing can trigger.
  bool button_disabled(const QString& id) const {
    // A missing button is reported as a failure of its own and then counts as not disabled.
    auto* button = visible<widgets::Button>(id);
    EXPECT_NE(button, nullptr) << id.toStdString();
    return button && button->el().is_disabled();
  }
  bool shown(const QString& id) const { return visible(id) != nullptr; }
  void press_enter(const QString& id, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* field = visible(id);
    ASSERT_NE(field, nullptr) << id.toStdString();
    QTest::keyClick(field, Qt::Key_Return, modifiers);
    test_support::process_ui_events();
  }
  // The bodies the steps sent to `route`.
  std::vector<std::string> bodies(const std::string& route) const {
    // A request without a body gives an empty string, so the size still equals the number of
    // requests.
    std::vector<std::string> out;
    for (const auto& call : core_.sent_to(route)) out.push_back(call.body.value_or(""));
    return out;
  }

  test_support::FixtureHome home_;
  test_support::ScriptedCore core_;
  std::shared_ptr<test_support::FakeCoreLink> link_ =
      std::make_shared<test_support::FakeCoreLink>();
  std::shared_ptr<test_support::FakeHost> host_ = std::make_shared<test_support::FakeHost>();
  std::shared_ptr<test_support::FakeSleeper> sleeper_ =
      std::make_shared<test_support::FakeSleeper>();
  // Declared before flow_, so the flow, a child of this window, is deleted by its owner first and
  // not a second time by the window.
  QWidget window_;
  std::unique_ptr<Onboarding> flow_;
};

// Revision 4 here and 5 in signed_in make the two count as different sign-in states.
inline api::Status signed_out(bool registered = false, std::string tunnel = "stopped") {
  api::Status s;
  s.device_registered = registered;
  s.tunnel = std::move(tunnel);
  s.auth_revision = 4;
  return s;
}

// Leaves device_registered at its default; a test that needs a registered device sets it on the
// result.
inline api::Status signed_in(std::string bind, std::optional<std::string> kind = std::nullopt) {
  api::Status s;
  s.logged_in = true;
  s.auth_revision = 5;
  s.tunnel = "stopped";
  s.bind.state = std::move(bind);
  s.bind.kind = std::move(kind);
  return s;
}

// For example, account(3, 1) has one of three devices in use and no figures for rebinding.
inline api::Account account(std::int64_t limit, std::int64_t count,
                            std::optional<std::int64_t> rebind_max = std::nullopt,
                            std::optional<std::int64_t> rebind_used = std::nullopt) {
  api::Account a;
  a.id = "acc_1";
  a.email = "a@b.c";
  a.device_limit = limit;
  a.devices_count = count;
  a.device_rebind_max = rebind_max;
  a.device_rebind_used = rebind_used;
  return a;
}

}  // namespace onboarding_test
