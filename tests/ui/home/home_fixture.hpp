#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "api/status.hpp"
#include "support/fixture_home.hpp"
#include "support/scripted_core.hpp"
#include "support/ui_driver.hpp"
#include "ui/state/store_handle.hpp"
#include "ui/style/pal.hpp"
#include "ui/style/theme.hpp"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace home_test {

inline const std::string kAddress = "https://mcp.halvane.dev/d/dev_1/hlv_cap_0123abcd/mcp";

// A signed-in, registered status with the given tunnel state.
inline api::Status status_with(std::string tunnel) {
  api::Status s;
  s.runtime = "ready";
  s.tunnel = std::move(tunnel);
  s.logged_in = true;
  s.device_registered = true;
  return s;
}

using halvane::ui::state::Store;
using halvane::ui::state::StoreHandle;
using halvane::ui::state::ToastKind;

// A Store without a core of its own, installed for toasts; a scripted local API; a themed,
// shown window for the widgets under test; background work that runs when the test says.
class HomeFixture : public ::testing::Test, protected test_support::UiDriver {
 protected:
  HomeFixture() {
    StoreHandle::install(
        std::make_unique<Store>(halvane::ui::state::PrefsFile(home_.path() / "desktop-ui.json")));
    watch(store());
    style::install_pal(style::Pal::light());
    style::apply_theme_tokens(&window_, style::Pal::light());
    window_.resize(900, 700);
  }
  ~HomeFixture() override { StoreHandle::reset(); }

  Store& store() { return StoreHandle::get(); }

  // Shows a widget in the window, laid out at the window's width.
  template <class W>
  W* show(W* widget) {
    widget->setParent(&window_);
    widget->resize(window_.width(), widget->sizeHint().height());
    window_.show();
    widget->show();
    test_support::process_ui_events();
    return widget;
  }

  test_support::FixtureHome home_;
  test_support::ScriptedCore core_;
  QWidget window_;
};

}  // namespace home_test
