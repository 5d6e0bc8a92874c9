/*
 * Runs a real Projects page and Store on the core that DevCoreUiTest starts, so a test can drive
 * widgets and then compare what the core recorded. SetUp brings up core, Store and page in that
 * order, since each needs the one before, and TearDown drops the page before its Store. The
 * helpers click, type and wait through the page, while picker_ supplies the answer to the folder
 * chooser.
 */
#pragma once

// The projects page on a live Store against the development core, with the requests the core
// recorded.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "api/json.hpp"
#include "support/dev_core_ui_test.hpp"
#include "support/fake_store_links.hpp"
#include "support/path_answers.hpp"
#include "ui/pages/projects/projects.hpp"
#include "ui/state/store.hpp"
#include "ui/state/store_handle.hpp"
#include "ui/state/store_links.hpp"

namespace projects_test {

using halvane::ui::pages::projects::Projects;
using halvane::ui::state::PrefsFile;
using halvane::ui::state::Store;

class ProjectsAgainstDevCore : public test_support::DevCoreUiTest {
 protected:
  void SetUp() override {
    // An ASSERT inside a called function returns from that function alone, so the wrapper is what
    // stops SetUp when the base fails.
    ASSERT_NO_FATAL_FAILURE(DevCoreUiTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(start());
    // Installed, so that the page's questions reach the user.
    halvane::ui::state::StoreHandle::install(
        std::make_unique<Store>(PrefsFile(data_dir_ / "desktop-ui.json"),
                                test_support::without_update_service(
                                    halvane::ui::state::production_store_links(data_dir_))));
    store_ = &halvane::ui::state::StoreHandle::get();
    page_ = std::make_unique<Projects>(*store_);
    page_->resize(1000, 800);
    page_->show();
    // Waits for a list to exist, not for it to have entries: a core without projects passes too.
    ASSERT_TRUE(wait_for([&] { return page_->projects().has_value(); }));
  }
  void TearDown() override {
    page_.reset();
    halvane::ui::state::StoreHandle::reset();
  }

  QWidget* find(const QString& id) const { return page_->findChild<QWidget*>(id); }
  void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  }
  bool toasted(const QString& text) const {
    for (const auto& t : store_->state().toasts) {
      if (t.text == text) return true;
    }
    return false;
  }
  void add_through_picker(const std::filesystem::path& folder) {
    click(find("proj-add"));
    ASSERT_TRUE(wait_for([&] { return picker_.open() == 1; }));
    picker_.answer_next({folder.string()});
  }
  // Gives an empty string when the row or its label is missing, so it can be polled while the page
  // rebuilds its rows.
  QString first_name() const {
    auto* name = page_->findChild<QWidget*>("proj-0");
    auto* label = name ? name->findChild<QLabel*>("proj-name") : nullptr;
    return label ? label->text() : QString();
  }
  void rename_to(const QString& typed) {
    click(find("proj-0")->findChild<QWidget*>("rn"));
    ASSERT_TRUE(wait_for([&] { return find("rn-input") != nullptr; }));
    auto* input = static_cast<QLineEdit*>(find("rn-input"));
    input->selectAll();
    QTest::keyClick(input, Qt::Key_Delete);
    // One key event per code point, carrying the character as text, because characters such as 新
    // have no Qt key code.
    for (char32_t c : typed.toUcs4()) {
      QTest::sendKeyEvent(QTest::Click, input, Qt::Key_unknown, QString::fromUcs4(&c, 1),
                          Qt::NoModifier);
    }
    QTest::keyClick(input, Qt::Key_Return);
  }

  test_support::PathAnswers picker_;
  // Not owned: StoreHandle holds the Store, and the pointer is dead once TearDown resets it.
  Store* store_ = nullptr;
  std::unique_ptr<Projects> page_;
};

}  // namespace projects_test
