// The projects page on a live Store against the development core: adding a picked folder, the
// core's refusal of the same folder, and renaming, as the core records the requests.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include "api/json.hpp"
#include "support/dev_core_ui_test.hpp"
#include "support/fake_store_links.hpp"
#include "support/path_answers.hpp"
#include "ui/pages/projects/projects.hpp"
#include "ui/state/store.hpp"
#include "ui/state/store_links.hpp"
#include "ui/widgets/controls.hpp"

namespace {

using halvane::ui::pages::projects::Projects;
using halvane::ui::state::PrefsFile;
using halvane::ui::state::Store;

class ProjectsAgainstDevCore : public test_support::DevCoreUiTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DevCoreUiTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(start());
    store_ = std::make_unique<Store>(PrefsFile(data_dir_ / "desktop-ui.json"),
                                     test_support::without_update_service(
                                         halvane::ui::state::production_store_links(data_dir_)));
    page_ = std::make_unique<Projects>(*store_);
    page_->resize(1000, 800);
    page_->show();
    ASSERT_TRUE(wait_for([&] { return page_->projects().has_value(); }));
  }
  void TearDown() override {
    page_.reset();
    store_.reset();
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
    for (char32_t c : typed.toUcs4()) {
      QTest::sendKeyEvent(QTest::Click, input, Qt::Key_unknown, QString::fromUcs4(&c, 1),
                          Qt::NoModifier);
    }
    QTest::keyClick(input, Qt::Key_Return);
  }

  test_support::PathAnswers picker_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<Projects> page_;
};

TEST_F(ProjectsAgainstDevCore, AddTheSameFolderTwiceThenRename) {
  const auto folder = home_.path() / "code" / "app";
  std::filesystem::create_directories(folder);
  add_through_picker(folder);
  ASSERT_TRUE(wait_for([&] { return toasted("已添加项目") && first_name() == "app"; }));
  const std::vector<api::Json> added{api::Json{{"path", folder.string()}}};
  EXPECT_EQ(recorded("POST", "/v1/projects"), added);
  EXPECT_TRUE(page_->error().empty());

  add_through_picker(folder);
  ASSERT_TRUE(wait_for([&] { return !page_->error().empty() && !page_->busy(); }));
  EXPECT_EQ(page_->error(), "这个文件夹已经添加过了。");
  ASSERT_NE(find("proj-error"), nullptr);
  bool shown = false;
  for (auto* l : find("proj-error")->findChildren<QLabel*>()) {
    shown |= l->text() == "这个文件夹已经添加过了。";
  }
  EXPECT_TRUE(shown) << "the core's message in the callout";

  rename_to(QStringLiteral("  新名 "));
  ASSERT_TRUE(wait_for([&] { return toasted("已改名为「新名」") && first_name() == "新名"; }));
  const auto id = page_->projects()->front().id;
  const std::vector<api::Json> renamed{api::Json{{"id", id}, {"name", "新名"}}};
  EXPECT_EQ(recorded("POST", "/v1/projects/rename"), renamed);
  EXPECT_TRUE(page_->error().empty()) << "a change clears the last error";

  // Blank or unchanged: the editor closes at once and the page never becomes busy.
  for (const QString& typed : {QStringLiteral("   "), QStringLiteral("新名")}) {
    rename_to(typed);
    EXPECT_FALSE(page_->renaming()) << typed.toStdString();
    EXPECT_FALSE(page_->busy()) << typed.toStdString();
    ASSERT_TRUE(wait_for([&] { return find("rn-input") == nullptr; }));
  }
  EXPECT_EQ(recorded("POST", "/v1/projects/rename").size(), 1u);
}

}  // namespace
