#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <memory>
#include <vector>

#include "scripted_core.hpp"
#include "support/fixture_home.hpp"
#include "support/ui_runtime.hpp"
#include "ui/state/store_handle.hpp"
#include "ui/style/pal.hpp"
#include "ui/style/theme.hpp"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace home_test {

using halvane::ui::state::Store;
using halvane::ui::state::StoreHandle;
using halvane::ui::state::ToastKind;

// A Store without a core of its own, installed for toasts; a scripted local API; a themed,
// shown window for the widgets under test; background work that runs when the test says.
class HomeFixture : public ::testing::Test {
 protected:
  HomeFixture() {
    StoreHandle::install(
        std::make_unique<Store>(halvane::ui::state::PrefsFile(home_.path() / "desktop-ui.json")));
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

  // Runs the requests that are waiting, then what their results start on the UI thread.
  void settle() {
    for (int round = 0; round < 4; ++round) {
      rt_.executor().run_all();
      test_support::process_ui_events();
    }
  }

  template <class T = QWidget>
  T* find(const QString& id) const {
    return window_.findChild<T*>(id);
  }

  void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    test_support::process_ui_events();
  }
  void click(const QString& id) { click(find(id)); }

  std::vector<std::pair<QString, ToastKind>> toasts() {
    std::vector<std::pair<QString, ToastKind>> out;
    for (const auto& t : store().state().toasts) out.emplace_back(t.text, t.kind);
    return out;
  }

  test_support::FixtureHome home_;
  test_support::TestRuntime rt_;
  ScriptedCore core_;
  QWidget window_;
};

}  // namespace home_test
