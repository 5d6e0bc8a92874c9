#pragma once

// Drives the UI as a user does, by element id, over the test runtime (header-only: only the UI
// test programs link Qt). A fixture inherits it beside ::testing::Test.

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "support/ui_runtime.hpp"
#include "ui/state/store.hpp"

namespace test_support {

// A yes/no prompt as it was put to the user.
struct AskedPrompt {
  QString title;
  QString body;
  QString label;
  bool danger = false;
};

class UiDriver {
 public:
  using ShownToast = std::pair<QString, halvane::ui::state::ToastKind>;

  // Runs the background requests started so far, delivers their replies on the UI thread, and
  // repeats for whatever those start, until no request is waiting. Time does not pass: timers
  // fire only through rt_.scheduler().advance().
  void settle() {
    for (int round = 0; round < 100; ++round) {
      process_ui_events();
      if (rt_.executor().pending() == 0) return;
      rt_.executor().run_all();
    }
    ADD_FAILURE() << "never idle: every round of requests starts another";
  }

  // The widget with this object name in any top-level window; null when there is none.
  template <class T = QWidget>
  T* find(const QString& id) const {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->objectName() == id) {
        if (auto* found = qobject_cast<T*>(top)) return found;
      }
      if (auto* found = top->findChild<T*>(id)) return found;
    }
    return nullptr;
  }

  // Actions deliver the UI events they cause but start no background work, so a test sees the
  // in-flight state until it settles.
  void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    process_ui_events();
  }
  void click(const QString& id) {
    QWidget* widget = find(id);
    ASSERT_NE(widget, nullptr) << id.toStdString();
    click(widget);
  }
  // Types into the field, one key event per character; keyClicks takes ASCII only.
  void type(const QString& id, const QString& text) {
    QWidget* field = find(id);
    ASSERT_NE(field, nullptr) << id.toStdString();
    for (char32_t c : text.toUcs4()) {
      QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString::fromUcs4(&c, 1),
                          Qt::NoModifier);
    }
    process_ui_events();
  }

  // The Store whose toasts and prompt the test reads.
  void watch(halvane::ui::state::Store& store) { store_ = &store; }

  std::vector<ShownToast> toasts() const {
    std::vector<ShownToast> out;
    for (const auto& t : watched().state().toasts) out.emplace_back(t.text, t.kind);
    return out;
  }
  // Answers the pending prompt; the prompt as it was put, none when no prompt was pending.
  std::optional<AskedPrompt> answer_prompt(bool yes) {
    auto& store = watched();
    const auto& pending = store.state().confirm;
    EXPECT_TRUE(pending.has_value()) << "no prompt to answer";
    if (!pending) return std::nullopt;
    AskedPrompt asked{pending->title, pending->body, pending->label, pending->danger};
    yes ? store.answer_confirm_yes() : store.answer_confirm_no();
    process_ui_events();
    return asked;
  }

 protected:
  TestRuntime rt_;

 private:
  halvane::ui::state::Store& watched() const {
    if (!store_) throw std::logic_error("watch() a Store first");
    return *store_;
  }

  halvane::ui::state::Store* store_ = nullptr;
};

}  // namespace test_support
