#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "api/activity.hpp"
#include "support/fixture_home.hpp"
#include "support/ui_driver.hpp"
#include "ui/pages/activity/activity.hpp"
#include "ui/state/store_handle.hpp"
#include "ui/style/pal.hpp"
#include "ui/style/theme.hpp"

inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace activity_test {

using halvane::ui::pages::activity::Activity;
using halvane::ui::state::Store;
using halvane::ui::state::StoreHandle;

// The runtime clock's start; calls are placed just before it.
constexpr std::int64_t kNow = 1'700'000'000'000;

inline api::CallEvent shell_call(std::uint64_t id, std::string summary, std::string state = "ok") {
  api::CallEvent c;
  c.id = id;
  c.rev = id;
  c.ts_ms = kNow - 2000;
  c.tool = "run_shell";
  c.kind = "shell";
  c.summary = std::move(summary);
  c.args = R"({"command":")" + c.summary + R"("})";
  c.state = std::move(state);
  c.duration_ms = 120;
  return c;
}

// A Store without a core, fed pages of the activity feed by hand; the page in a themed window.
class ActivityFixture : public ::testing::Test, protected test_support::UiDriver {
 protected:
  ActivityFixture() {
    StoreHandle::install(
        std::make_unique<Store>(halvane::ui::state::PrefsFile(home_.path() / "desktop-ui.json")));
    watch(store());
    style::install_pal(style::Pal::light());
    style::apply_theme_tokens(&window_, style::Pal::light());
    window_.resize(1100, 900);
  }
  ~ActivityFixture() override {
    delete page_;
    StoreHandle::reset();
  }

  Store& store() { return StoreHandle::get(); }

  Activity* open_page() {
    page_ = new Activity(store());
    page_->setParent(&window_);
    page_->resize(window_.size());
    window_.show();
    page_->show();
    settle();
    return page_;
  }

  // A page of the feed in the Store's one epoch, newest call first.
  void feed(std::vector<api::CallEvent> events, bool reset = false) {
    api::CallPage page;
    page.epoch = 1;
    for (const auto& e : events) page.rev = std::max(page.rev, e.rev);
    page.reset = reset;
    page.events = std::move(events);
    store().apply_call_page(std::move(page));
    settle();
  }

  QString text_of(const QString& id) const;

  test_support::FixtureHome home_;
  QWidget window_;
  Activity* page_ = nullptr;
};

}  // namespace activity_test
