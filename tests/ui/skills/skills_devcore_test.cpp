// The skills page and its modals against the development core, on real folders: the checks
// before a folder is added, adding a typed or picked folder, creating a skill and installing a
// template, as the core records the requests and writes the files.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "api/json.hpp"
#include "support/dev_core_ui_test.hpp"
#include "support/path_answers.hpp"
#include "ui/pages/skills/skill_new.hpp"
#include "ui/pages/skills/skill_template_list.hpp"
#include "ui/pages/skills/skill_templates.hpp"
#include "ui/pages/skills/skills.hpp"
#include "ui/state/store.hpp"
#include "ui/state/store_handle.hpp"
#include "ui/widgets/button.hpp"

namespace {

namespace fs = std::filesystem;
using halvane::ui::pages::skills::SKILL_TEMPLATES;
using halvane::ui::pages::skills::SkillNew;
using halvane::ui::pages::skills::Skills;
using halvane::ui::pages::skills::SkillTemplates;
using halvane::ui::state::PrefsFile;
using halvane::ui::state::Store;
using halvane::ui::state::StoreHandle;

// Runs the page over a started development core and a Store whose preferences lie in the test's
// data folder. Requests take real time here, so tests wait for a visible result instead of
// settling a script, and then compare the recorded requests or the files on disk.
class SkillsAgainstDevCore : public test_support::DevCoreUiTest {
 protected:
  void SetUp() override {
    // A failed ASSERT returns only from the function it stands in; the wrapper makes SetUp stop
    // too instead of going on without a core.
    ASSERT_NO_FATAL_FAILURE(DevCoreUiTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(start());
    // The Store has to be installed before the page is built, since store() reads it from the
    // handle.
    StoreHandle::install(std::make_unique<Store>(PrefsFile(data_dir_ / "desktop-ui.json")));
    page_ = std::make_unique<Skills>(store());
    page_->resize(1000, 800);
    page_->show();
    // Waits for the first list, because the tests read page_->list() without checking that it has
    // a value.
    ASSERT_TRUE(wait_for([&] { return page_->list().has_value(); }));
  }
  void TearDown() override {
    // The page holds on to the Store it was built with, so it goes first.
    page_.reset();
    StoreHandle::reset();
  }

  static Store& store() { return StoreHandle::get(); }
  QWidget* find(const QString& id) const { return page_->findChild<QWidget*>(id); }
  QLineEdit* input() const { return page_->findChild<QLineEdit*>("root-input"); }
  // On a null widget the failure is recorded and the click skipped, but the calling test goes on.
  void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  }
  // Replaces the whole text at once, then runs the event loop so that the page can react before
  // the next step.
  void type_folder(const std::string& text) {
    input()->setText(QString::fromStdString(text));
    QTest::qWait(0);
  }
  // Looks through all toasts still in the state and wants the exact text, so it does not depend on
  // which came last.
  bool toasted(const QString& text) const {
    for (const auto& t : store().state().toasts) {
      if (t.text == text) return true;
    }
    return false;
  }
  // Bodies of the folder-list requests that the core recorded, in a form that tests compare whole
  // or count.
  std::vector<api::Json> puts() const { return recorded("PUT", "/v1/skills/roots"); }
  // Adds by Enter and waits for the reloaded list to hold `count` folders.
  void add_typed(const std::string& path, std::size_t count) {
    // `count` is the total after the add, not the number added: the second folder is awaited with
    // 2. The path goes in as typed, so callers can pass spaces around it.
    type_folder(path);
    QTest::keyClick(input(), Qt::Key_Return);
    ASSERT_TRUE(wait_for([&] { return page_->list()->roots.size() == count; }))
        << page_->error() << " busy " << page_->busy();
  }
  // Gives an empty string when the file cannot be opened, so a missing file shows up as a failed
  // comparison.
  static std::string read(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::unique_ptr<Skills> page_;
};

TEST_F(SkillsAgainstDevCore, TheAddChecksRefuseBeforeAnythingIsSent) {
  const fs::path folder = home_.path() / "Team Skills";
  fs::create_directories(folder);
  // One folder is added first, so that the duplicate cases have something to match; its request is
  // the one that the counts below allow.
  ASSERT_NO_FATAL_FAILURE(add_typed(folder.string(), 1));
  ASSERT_EQ(puts().size(), 1u);

  const fs::path file = home_.path() / "notes.txt";
  std::ofstream(file) << "x";
  std::string other_case = folder.string();
  // The cast matters: toupper is undefined for negative values, which a plain char can hold for
  // bytes outside ASCII.
  for (char& c : other_case) c = char(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    std::string typed;
    std::string message;
  };
  const std::string not_full = "请填完整路径（从盘符或根目录开始）";
  // The upper-case path need not exist on a case-sensitive disk and must still be reported as a
  // duplicate, so that check comes before the one for existence. A path to a file gets the same
  // message as a missing folder. The drive-letter path counts as incomplete, which presumes a
  // system whose paths start at a root directory.
  const std::vector<Case> cases = {
      {other_case, "这个文件夹已经在列表里了"},
      {"  " + folder.string() + "\t", "这个文件夹已经在列表里了"},
      {"~/x", not_full},
      {"rel/x", not_full},
      {R"(C:\Users\me\.agents\skills)", not_full},
      {file.string(), "文件夹不存在：" + file.string()},
      {(home_.path() / "missing").string(), "文件夹不存在：" + (home_.path() / "missing").string()},
  };
  for (const Case& c : cases) {
    type_folder(c.typed);
    click(find("root-add"));
    // Read straight after the click without waiting: these refusals come from the page itself, not
    // from an answer of the core.
    EXPECT_EQ(page_->error(), c.message) << c.typed;
    EXPECT_EQ(input()->text().toStdString(), c.typed) << "the input keeps the text";
  }
  // Blanks: the button stays disabled and Enter does nothing.
  type_folder(" \t ");
  EXPECT_TRUE(page_->findChild<widgets::Button*>("root-add")->el().is_disabled());
  QTest::keyClick(input(), Qt::Key_Return);
  QTest::qWait(0);
  EXPECT_FALSE(page_->busy());
  EXPECT_EQ(puts().size(), 1u) << "nothing was sent for a refused folder";
}

TEST_F(SkillsAgainstDevCore, AValidFolderIsAppendedToTheWholeListAndAPickedOneOnlyFillsTheInput) {
  const fs::path first = home_.path() / "one";
  const fs::path second = home_.path() / "two";
  fs::create_directories(first);
  fs::create_directories(second);
  ASSERT_NO_FATAL_FAILURE(add_typed(first.string(), 1));
  EXPECT_TRUE(toasted("已添加文件夹"));
  EXPECT_TRUE(input()->text().isEmpty());
  ASSERT_NO_FATAL_FAILURE(add_typed(" " + second.string() + " ", 2));
  // Every request carries the full list, so the second one repeats the first folder; the spaces
  // typed around the second path are gone.
  const std::vector<api::Json> sent{api::Json{{"roots", {first.string()}}},
                                    api::Json{{"roots", {first.string(), second.string()}}}};
  EXPECT_EQ(puts(), sent);
  EXPECT_EQ(page_->list()->roots[1].path, second.string());
  EXPECT_TRUE(wait_for([&] { return find("gsk-root-1") != nullptr; })) << "the page redraws";

  // Stands ready before the click, so that the path request opened by the browse button lands here
  // and the test decides the answer.
  test_support::PathAnswers picker;
  click(find("root-browse"));
  ASSERT_TRUE(wait_for([&] { return picker.open() == 1; }));
  EXPECT_TRUE(picker.next().directories);
  picker.answer_next({(home_.path() / "picked").string()});
  ASSERT_TRUE(wait_for([&] { return !input()->text().isEmpty(); }));
  EXPECT_EQ(input()->text().toStdString(), (home_.path() / "picked").string());
  // An add would start at once: under way, or refused for the folder that does not exist.
  EXPECT_FALSE(page_->busy());
  EXPECT_EQ(page_->error(), "");
  EXPECT_EQ(puts().size(), 2u) << "picking adds nothing";
}

TEST_F(SkillsAgainstDevCore, ANewSkillIsWrittenAndTheSameNameIsRefused) {
  const fs::path folder = home_.path() / "skills";
  fs::create_directories(folder);
  ASSERT_NO_FATAL_FAILURE(add_typed(folder.string(), 1));
  // Two rounds with the same name: the first creates the skill, the second must be refused.
  for (const bool again : {false, true}) {
    ASSERT_TRUE(wait_for([&] { return find("gsk-new-0") != nullptr; }));
    click(find("gsk-new-0"));
    // Nothing here places the dialog in a window as the shell would, so its fields are reached
    // through the Store's modal slot and create() is called directly.
    auto* modal = qobject_cast<SkillNew*>(store().state().modal.data());
    ASSERT_NE(modal, nullptr);
    modal->findChild<QLineEdit*>("gsk-name")->setText("commit-rules");
    modal->findChild<QLineEdit*>("gsk-description")->setText("写提交信息时用");
    modal->create();
    if (!again) {
      // Success empties the slot, so this branch waits on the slot and does not touch `modal`
      // again.
      ASSERT_TRUE(wait_for([&] { return store().state().modal.isNull(); }));
      EXPECT_TRUE(toasted("已创建「commit-rules」，打开文件夹编辑 SKILL.md 即可"));
      EXPECT_TRUE(fs::is_regular_file(folder / "commit-rules" / "SKILL.md"));
      // The next round clicks a button on the page, so it starts only after the reloaded list has
      // been drawn.
      ASSERT_TRUE(wait_for([&] { return find("gskill-0") != nullptr; })) << "the page reloaded";
      continue;
    }
    // A refusal leaves the dialog in the slot, so here its own busy state can be watched and its
    // error read.
    ASSERT_TRUE(wait_for([&] { return !modal->busy(); }));
    EXPECT_EQ(modal->error(), "已经有同名的 Skill 了。");
    EXPECT_FALSE(store().state().modal_busy);
    EXPECT_EQ(store().state().modal.data(), modal);
  }
}

TEST_F(SkillsAgainstDevCore, ATemplateWithoutAFolderMakesTheDefaultOne) {
  // The case depends on a list without folders; only then does the core have to make the default
  // one.
  ASSERT_TRUE(page_->list()->roots.empty());
  ASSERT_TRUE(wait_for([&] { return find("gsk-empty-templates") != nullptr; }));
  click(find("gsk-empty-templates"));
  auto* modal = qobject_cast<SkillTemplates*>(store().state().modal.data());
  ASSERT_NE(modal, nullptr);
  modal->add(SKILL_TEMPLATES[0]);
  const fs::path root = home_.path() / "Halvane" / "Skills";
  // Waits for the end of the install before reading the error, which would otherwise be empty
  // simply because no answer had come.
  ASSERT_TRUE(wait_for([&] { return !modal->adding(); }));
  EXPECT_EQ(modal->error(), "");
  EXPECT_TRUE(
      toasted(QString::fromStdString("已添加「代码审查」，并新建了默认文件夹 " + root.string())));
  const std::string written = read(root / "code-review" / "SKILL.md");
  EXPECT_TRUE(written.starts_with("---\nname: code-review\ndescription: \"审查代码改动："));
  // The file must match the template byte for byte; the shorter check above gives a readable
  // failure when the front matter is wrong.
  EXPECT_EQ(written, std::string(SKILL_TEMPLATES[0].body));
  ASSERT_TRUE(wait_for([&] { return page_->list()->roots.size() == 1; })) << "the page reloaded";
  // The dialog is still open after the reload and must know the new name, so that the template
  // counts as taken.
  EXPECT_TRUE(modal->existing().contains("code-review"));
}

}  // namespace
