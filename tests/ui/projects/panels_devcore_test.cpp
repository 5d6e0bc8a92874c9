// The memory and skills panels of a project against the development core: what reaches the
// core, what lands in the project folder, and the conflict a file changed behind the editor
// brings.
#include <QPlainTextEdit>

#include "projects_devcore_fixture.hpp"
#include "ui/pages/memory/memory_panel.hpp"
#include "ui/pages/projects/skills_panel.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/segmented_bar.hpp"

namespace {

namespace fs = std::filesystem;
using halvane::ui::pages::memory::MemoryFile;
using halvane::ui::pages::memory::MemoryPanel;
using halvane::ui::pages::projects::SkillsPanel;

// Each test begins with one project, made from a real folder inside the fixture home and shown as
// row proj-0. Tests can therefore check both the requests the core got and the files it wrote.
class PanelsAgainstDevCore : public projects_test::ProjectsAgainstDevCore {
 protected:
  void SetUp() override {
    // Stops here if the base setup failed, since the steps below use the page it creates.
    ASSERT_NO_FATAL_FAILURE(ProjectsAgainstDevCore::SetUp());
    folder_ = home_.path() / "code" / "app";
    fs::create_directories(folder_);
    // Adding goes through the core and finishes later. The wait for the name "app", the folder's
    // last part, has to come before the id is read, because front() needs a loaded list that isn't
    // empty.
    page_->add_picked_folder(QString::fromStdString(folder_.string()));
    ASSERT_TRUE(wait_for([&] { return first_name() == "app"; }));
    id_ = page_->projects()->front().id;
  }
  // The search starts at the row, so the button found belongs to this project. The row itself has
  // to exist, as the result of find() is used unchecked.
  QWidget* in_first_row(const QString& id) const { return find("proj-0")->findChild<QWidget*>(id); }
  // The button is a toggle, so the panel must be closed beforehand. The call returns once both
  // files have loaded, which lets tests use file() right away. If another panel is showing the
  // result is null.
  MemoryPanel* open_memory() {
    click(in_first_row("proj-mem"));
    auto* panel = qobject_cast<MemoryPanel*>(page_->panel_view());
    EXPECT_TRUE(panel);
    EXPECT_TRUE(wait_for(
        [&] { return panel && panel->shared_file()->file() && panel->local_file()->file(); }));
    return panel;
  }
  void type_into(QWidget* field, const QString& text) {
    // Goes by code point, so a character that needs two UTF-16 units still arrives as one key
    // event. The text travels in the event itself, which is why an unknown key code is enough for
    // Chinese letters.
    for (char32_t c : text.toUcs4()) {
      QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString::fromUcs4(&c, 1),
                          Qt::NoModifier);
    }
  }
  // The widget once a render has shown it.
  QWidget* shown(QWidget* root, const QString& id) {
    // The lookup is repeated on each poll because a render may create the widget in the meantime.
    // After a timeout the result can be null or a widget that is still hidden.
    QWidget* found = nullptr;
    EXPECT_TRUE(wait_for([&] {
      found = root->findChild<QWidget*>(id);
      return found && found->isVisibleTo(root);
    })) << id.toStdString();
    return found;
  }
  // The button once a render has made it clickable: a click before that meets the disabled one.
  widgets::Button* live(QWidget* root, const QString& id) {
    // Being visible isn't enough here: the poll also waits for is_live(), and it looks the button
    // up again each time.
    widgets::Button* found = nullptr;
    EXPECT_TRUE(wait_for([&] {
      found = root->findChild<widgets::Button*>(id);
      return found && found->isVisibleTo(root) && found->el().is_live();
    })) << id.toStdString();
    return found;
  }
  // Binary mode keeps line ends as they are on disk. A missing file reads as an empty string.
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Turns each recorded body into JSON text, so a mismatch prints the requests in a readable form.
  std::vector<std::string> dumped(const std::string& method, const std::string& path) const {
    std::vector<std::string> out;
    for (const auto& body : recorded(method, path)) out.push_back(body.dump());
    return out;
  }

  fs::path folder_;
  std::string id_;
};

TEST_F(PanelsAgainstDevCore, MemoryPanelOpensClosesAndGivesWayToSkills) {
  open_memory();
  // The panel holds a shared and a local file, and two loads with the same body are expected for
  // them.
  const std::string load = api::Json{{"project", id_}}.dump();
  EXPECT_EQ(dumped("POST", "/v1/memory"), (std::vector<std::string>{load, load}));
  // A second click on the button of the open panel closes it.
  click(in_first_row("proj-mem"));
  EXPECT_EQ(page_->panel_view(), nullptr);

  open_memory();
  click(in_first_row("proj-skill"));
  // The panel is fetched anew on each poll, since the click replaces the memory panel with another
  // widget. The cast gives null for as long as something else is showing.
  ASSERT_TRUE(wait_for([&] {
    auto* panel = qobject_cast<SkillsPanel*>(page_->panel_view());
    return panel && panel->skills();
  }));
  EXPECT_EQ(find("mem-panel"), nullptr);
  // This request names the project under "id", while the memory requests use "project".
  const std::vector<std::string> listed{api::Json{{"id", id_}}.dump()};
  EXPECT_EQ(dumped("POST", "/v1/projects/skills/list"), listed);

  // Removing the project closes its panel.
  click(in_first_row("proj-del"));
  // Removal waits for an answer, so the project is still listed at this point.
  ASSERT_TRUE(store_->state().confirm.has_value());
  store_->answer_confirm_yes();
  ASSERT_TRUE(wait_for([&] { return page_->projects() && page_->projects()->empty(); }));
  EXPECT_EQ(page_->panel_view(), nullptr);
  EXPECT_FALSE(page_->open_panel());
}

TEST_F(PanelsAgainstDevCore, TemplateEditSaveAndTabsKeepTheEditor) {
  MemoryPanel* panel = open_memory();
  MemoryFile* shared = panel->shared_file();
  EXPECT_FALSE(shared->file()->exists);
  click(shown(shared, "mem-new"));
  ASSERT_NE(shared->editor(), nullptr);
  // The template's text is kept to work out the expected content later. Only its heading is
  // checked, so the core may change the rest.
  const QString start = shared->editor()->toPlainText();
  EXPECT_TRUE(start.startsWith("# 项目记忆")) << "the core's template";
  // The typed text has to land after the template, because the later comparison expects the start
  // followed by the addition.
  shared->editor()->moveCursor(QTextCursor::End);
  type_into(shared->editor(), "用 ninja 构建");

  // The local tab shows its own file; the shared editor waits with its text and its badge.
  click(find("mem-tab-1"));
  ASSERT_TRUE(wait_for([&] { return panel->local_file()->isVisibleTo(panel); }));
  EXPECT_FALSE(shared->isVisibleTo(panel));
  // The badge appears with a later render, so it is polled for.
  ASSERT_TRUE(wait_for([&] {
    auto* tab =
        find("mem-tab-0") ? qobject_cast<widgets::SegmentButton*>(find("mem-tab-0")) : nullptr;
    return tab && tab->count() == QString("编辑中");
  }));
  click(find("mem-tab-0"));
  ASSERT_TRUE(wait_for([&] { return shared->isVisibleTo(panel); }));
  const QString text = shared->editor()->toPlainText();
  EXPECT_EQ(text, start + "用 ninja 构建");

  click(shared->findChild<QWidget*>("mem-save"));
  // Waits for the toast and for the file to be marked as existing, as one need not come at the
  // same moment as the other.
  ASSERT_TRUE(
      wait_for([&] { return toasted("已保存") && shared->file() && shared->file()->exists; }));
  // The base revision is empty because no file existed when the panel loaded. A file that was
  // there sends the revision it was loaded with, as the blank save further down shows.
  const std::vector<std::string> saved{api::Json{
      {"project", id_},
      {"target", "project"},
      {"content", text.toStdString()},
      {"base_revision", ""}}.dump()};
  EXPECT_EQ(dumped("POST", "/v1/memory/save"), saved);
  EXPECT_EQ(read(folder_ / ".agents" / "MEMORY.md"), text.toStdString());
  EXPECT_EQ(shared->editor(), nullptr);
}

TEST_F(PanelsAgainstDevCore, AFileChangedAfterTheLoadIsAConflictToReload) {
  fs::create_directories(folder_ / ".agents");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // panel loads it.
  std::ofstream(folder_ / ".agents" / "MEMORY.md") << "旧的记忆\n";
  MemoryPanel* panel = open_memory();
  MemoryFile* shared = panel->shared_file();
  click(shown(shared, "mem-edit"));
  ASSERT_NE(shared->editor(), nullptr);
  shared->editor()->setPlainText("我的修改\n");
  // The order makes the conflict: the panel has loaded the old text and its revision, the editor
  // holds an unsaved change, and now the file differs from both.
  std::ofstream(folder_ / ".agents" / "MEMORY.md") << "别人改过\n";

  click(shared->findChild<QWidget*>("mem-save"));
  ASSERT_TRUE(wait_for([&] { return !shared->saving() && !shared->error().empty(); }));
  EXPECT_TRUE(shared->conflict());
  EXPECT_NE(shared->error().find("重新载入"), std::string::npos)
      << "the core's sentence passes the message filter: " << shared->error();
  // The refused save left the other writer's text in place.
  EXPECT_EQ(read(folder_ / ".agents" / "MEMORY.md"), "别人改过\n");
  // Reloading gives up the text in the editor. The editor is gone right after the click, while the
  // new content arrives later and has to be waited for.
  click(shown(shared, "mem-reload"));
  EXPECT_EQ(shared->editor(), nullptr);
  ASSERT_TRUE(wait_for([&] { return shared->file()->content == "别人改过\n"; }));
  EXPECT_TRUE(shared->error().empty());
}

TEST_F(PanelsAgainstDevCore, ABlankSaveDeletesTheFile) {
  fs::create_directories(folder_ / ".agents");
  std::ofstream(folder_ / ".agents" / "MEMORY.md") << "要删掉\n";
  MemoryPanel* panel = open_memory();
  MemoryFile* shared = panel->shared_file();
  // Copied before the save, because the loaded file is replaced once the deletion is done. The
  // request has to carry this earlier value.
  const std::string revision = shared->file()->revision;
  click(shown(shared, "mem-edit"));
  ASSERT_NE(shared->editor(), nullptr);
  // Spaces and a line feed count as blank. The request further down carries an empty content and
  // not these characters.
  shared->editor()->setPlainText("  \n");
  click(shared->findChild<QWidget*>("mem-save"));
  // A blank save asks before anything is sent, and the question names the full path of the file.
  ASSERT_TRUE(wait_for([&] { return store_->state().confirm.has_value(); }));
  EXPECT_EQ(store_->state().confirm->body.toStdString(),
            "将删除 " + (folder_ / ".agents" / "MEMORY.md").string() +
                "。删除后 AI 助手不再看到这些内容，此操作不能撤销。");
  store_->answer_confirm_yes();
  ASSERT_TRUE(wait_for([&] { return toasted("已删除") && !shared->file()->exists; }));
  EXPECT_FALSE(fs::exists(folder_ / ".agents" / "MEMORY.md"));
  EXPECT_EQ(
      recorded("POST", "/v1/memory/save").back(),
      (api::Json{
          {"project", id_}, {"target", "project"}, {"content", ""}, {"base_revision", revision}}));
  EXPECT_NE(shown(shared, "mem-new"), nullptr) << "the hint again";
}

TEST_F(PanelsAgainstDevCore, SkillsFolderCreateAndPages) {
  click(in_first_row("proj-skill"));
  auto* panel = qobject_cast<SkillsPanel*>(page_->panel_view());
  ASSERT_NE(panel, nullptr);
  // What the panel shows, once a render has shown it.
  const auto empty_text = [&] {
    // A label that isn't there yet gives an empty string, so the polls below simply go on.
    const auto* empty = panel->findChild<QLabel*>("sk-empty");
    return empty ? empty->text() : QString();
  };
  // The two texts tell a missing folder from an empty one. This longer text promises to create the
  // folder, and after sk-open has done so the shorter one takes its place.
  EXPECT_TRUE(
      wait_for([&] { return empty_text() == "还没有 Skill。文件夹会在新建或打开时自动创建。"; }));
  click(shown(panel, "sk-open"));
  ASSERT_TRUE(wait_for([&] { return panel->skills() && panel->skills()->exists; }));
  EXPECT_TRUE(fs::is_directory(folder_ / ".agents" / "skills"));
  EXPECT_TRUE(wait_for([&] { return empty_text() == "还没有 Skill。"; }));

  click(live(panel, "sk-new"));
  type_into(panel->name_input(), "build-guide");
  type_into(panel->description_input(), "构建步骤");
  // Return in the name field is enough to submit, as the second attempt below shows. The Return in
  // the description follows at once and must not create the skill twice, since just one request is
  // expected.
  QTest::keyClick(panel->name_input(), Qt::Key_Return);
  QTest::keyClick(panel->description_input(), Qt::Key_Return);
  ASSERT_TRUE(
      wait_for([&] { return toasted("已创建「build-guide」，打开文件夹编辑 SKILL.md 即可"); }));
  const std::vector<std::string> created{
      api::Json{{"id", id_}, {"name", "build-guide"}, {"description", "构建步骤"}}.dump()};
  EXPECT_EQ(dumped("POST", "/v1/projects/skills/create"), created);
  EXPECT_TRUE(fs::exists(folder_ / ".agents" / "skills" / "build-guide" / "SKILL.md"));
  EXPECT_FALSE(panel->form_open());
  EXPECT_TRUE(panel->name_input()->text().isEmpty());
  // The list reloads with the new skill. Requests apply as they finish, so a reload still on its
  // way would overwrite the one below with the list as it was before the folders were added.
  ASSERT_TRUE(wait_for([&] { return panel->skills() && panel->skills()->skills.size() == 1; }));

  // The same name again: the core refuses and the form keeps what was typed.
  click(live(panel, "sk-new"));
  type_into(panel->name_input(), "build-guide");
  type_into(panel->description_input(), "again");
  QTest::keyClick(panel->name_input(), Qt::Key_Return);
  // The panel shows the refusal and gives its buttons back before the next click.
  ASSERT_TRUE(wait_for([&] {
    const auto* open = panel->findChild<widgets::Button*>("sk-open");
    return panel->findChild<QWidget*>("sk-error") && open && open->el().is_live();
  }));
  EXPECT_TRUE(panel->form_open());
  // After a success the form closed and its name was cleared. After a refusal it stays open with
  // its text, ready to be corrected.
  EXPECT_EQ(panel->name_input()->text(), "build-guide");

  // Ten folders, s0 to s9, are written straight to disk behind the panel's back. With build-guide
  // they make the 11 skills expected below.
  for (int i = 0; i < 10; ++i) {
    const fs::path dir = folder_ / ".agents" / "skills" / ("s" + std::to_string(i));
    fs::create_directories(dir);
    std::ofstream(dir / "SKILL.md") << "---\nname: s" << i << "\ndescription: d\n---\n";
  }
  // The panel doesn't know of the new folders yet; this click makes it list them again.
  click(panel->findChild<QWidget*>("sk-open"));
  ASSERT_TRUE(wait_for([&] { return panel->skills() && panel->skills()->skills.size() == 11; }));
  QWidget* pager = shown(panel, "sk-pager");
  ASSERT_NE(pager, nullptr);
  bool summary = false;
  // The summary is found by its text among all labels of the pager, so its place in the layout
  // doesn't matter.
  for (auto* l : pager->findChildren<QLabel*>()) {
    summary |= l->text() == "共 11 个";
  }
  EXPECT_TRUE(summary);
}

}  // namespace
