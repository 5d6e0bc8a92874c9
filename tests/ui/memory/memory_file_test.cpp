// One memory file on a scripted core: the size line against the limit, saving and its two
// stops, failed saves with and without the reload offer, deleting by a blank save, and what the
// view shows before and around the file.
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include "memory_fixture.hpp"
#include "ui/widgets/controls.hpp"

namespace {

using namespace memory_test;

class MemoryFileTest : public MemoryFixture {
 protected:
  // The shared file of project p1 with this content (none: not written yet), under `info`.
  MemoryFile* open_shared(std::optional<std::string> content, Info info = {}) {
    info.shared = content ? mem_file("/w/a/.agents/MEMORY.md", *content, "r7")
                          : mem_file("/w/a/.agents/MEMORY.md", "", "");
    core_.ok(kLoad, info.json());
    return open_file(MemoryTarget::Shared, "p1");
  }
  QString ink(const QString& id) const { return find(id)->property("ink").toString(); }
  bool live(const QString& id) const { return button(id) && button(id)->el().is_live(); }
};

constexpr const char* kFooter = " · Markdown · 不要写入密码、密钥或 MCP 地址";

TEST_F(MemoryFileTest, TheSizeLineCountsBytesAgainstTheLimit) {
  struct Case {
    std::uint64_t max_bytes;
    QString text;
    const char* size;
    bool over;
  };
  const QString han(2731, QChar(0x4E2D));  // 3 bytes each: 8193 bytes in 2731 characters
  const std::vector<Case> cases{
      {8192, QString(1536, 'a'), "1.5 / 8 KB", false},
      {8192, QString(10, 'a'), "0.0 / 8 KB", false},
      {8192, QString(8192, 'a'), "8.0 / 8 KB", false},
      {8192, QString(8193, 'a'), "8.0 / 8 KB", true},
      {8192, han, "8.0 / 8 KB", true},
      {8000, QString(1000, 'a'), "1.0 / 7 KB", false},
      {0, QString(20000, 'a'), "20000 字节", false},
  };
  core_.ok(kSave, R"({"revision":"r8"})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Info info;
    info.max_bytes = c.max_bytes;
    open_shared("old", info);
    click("mem-edit");
    set_editor_text(c.text);
    EXPECT_EQ(label("mem-size"), QString::fromUtf8(c.size) + kFooter);
    EXPECT_EQ(ink("mem-size"), c.over ? "err" : "text_muted");
    EXPECT_EQ(live("mem-save"), !c.over);
    const std::size_t before = core_.sent_to(kSave).size();
    click("mem-save");
    settle();
    EXPECT_EQ(core_.sent_to(kSave).size() - before, c.over ? 0u : 1u)
        << "a text over the limit is not sent";
    delete view_.data();
  }
}

TEST_F(MemoryFileTest, TheSaveClickChecksTheLimitAgain) {
  MemoryFile* file = open_shared("old");
  click("mem-edit");
  set_editor_text(QString(8193, 'a'));
  file->on_save_click();
  settle();
  EXPECT_EQ(file->error(), "超过 8 KB 上限，请删掉过时内容、合并重复条目后再保存");
  EXPECT_TRUE(core_.sent_to(kSave).empty());
  EXPECT_NE(file->editor(), nullptr);
}

TEST_F(MemoryFileTest, WhileSavingNothingStartsAnotherSave) {
  MemoryFile* file = open_shared(std::nullopt);
  core_.ok(kSave, R"({"revision":"r8"})");
  click("mem-new");
  ASSERT_NE(editor(), nullptr);
  EXPECT_EQ(editor()->toPlainText(), "# 项目\n") << "the core's template for the shared file";
  editor()->moveCursor(QTextCursor::End);
  type("mem-editor", "笔记");
  click("mem-save");
  EXPECT_TRUE(file->saving());
  EXPECT_EQ(button("mem-save")->el().label(), "保存中…");
  EXPECT_FALSE(live("mem-save"));
  EXPECT_FALSE(live("mem-cancel"));
  EXPECT_FALSE(editor()->isEnabled());
  file->on_save_click();
  settle();
  EXPECT_EQ(
      bodies(kSave),
      std::vector<std::string>{
          R"({"project":"p1","target":"project","content":"# 项目\n笔记","base_revision":""})"});
  EXPECT_EQ(toasts().back(), (ShownToast{"已保存", ToastKind::Success}));
  EXPECT_EQ(file->editor(), nullptr);
  EXPECT_EQ(core_.sent_to(kLoad).size(), 2u) << "a save is followed by a load";
}

TEST_F(MemoryFileTest, AFailedSaveKeepsTheEditorAndOffersAReloadOnlyForAConflict) {
  struct Case {
    std::uint16_t status;
    const char* message;
    bool reload;
  };
  for (const Case& c :
       {Case{409, "这个文件在你编辑期间被修改过，请放弃修改并重新载入后再改。", true},
        Case{500, "记忆文件没有保存成功，请稍后重试。", false}}) {
    SCOPED_TRACE(c.message);
    MemoryFile* file = open_shared("old");
    core_.on(kSave, {error_reply(c.status, "x", c.message)});
    const std::size_t loads = core_.sent_to(kLoad).size();
    click("mem-edit");
    set_editor_text("new text");
    click("mem-save");
    settle();
    EXPECT_EQ(texts_in("mem-error").join(""), QString::fromUtf8(c.message))
        << "the core's sentence reaches the user unchanged";
    EXPECT_EQ(file->conflict(), c.reload);
    EXPECT_EQ(find("mem-reload") != nullptr, c.reload);
    ASSERT_NE(file->editor(), nullptr);
    EXPECT_EQ(editor()->toPlainText(), "new text");
    EXPECT_TRUE(toasts().empty());
    if (c.reload) {
      click("mem-reload");
      settle();
      EXPECT_EQ(file->editor(), nullptr);
      EXPECT_TRUE(file->error().empty());
      EXPECT_EQ(core_.sent_to(kLoad).size(), loads + 1);
    }
    delete view_.data();
  }
}

TEST_F(MemoryFileTest, ABlankSaveAsksBeforeDeleting) {
  MemoryFile* file = open_shared("old");
  core_.ok(kSave, R"({"revision":""})");
  click("mem-edit");
  set_editor_text(QStringLiteral(" \n\t\u3000"));
  click("mem-save");
  auto asked = answer_prompt(false);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->title, "删除记忆");
  EXPECT_EQ(asked->body,
            "将删除 /w/a/.agents/MEMORY.md。删除后 AI 助手不再看到这些内容，此操作不能撤销。");
  EXPECT_EQ(asked->label, "删除");
  EXPECT_TRUE(asked->danger);
  settle();
  EXPECT_TRUE(core_.sent_to(kSave).empty());
  EXPECT_NE(file->editor(), nullptr) << "no keeps the edit";

  click("mem-save");
  answer_prompt(true);
  settle();
  EXPECT_EQ(bodies(kSave),
            std::vector<std::string>{
                R"({"project":"p1","target":"project","content":"","base_revision":"r7"})"});
  EXPECT_EQ(toasts().back(), (ShownToast{"已删除", ToastKind::Success}));
}

TEST_F(MemoryFileTest, ABlankSaveOfAFileNotYetWrittenOnlyClosesTheEditor) {
  MemoryFile* file = open_shared(std::nullopt);
  click("mem-new");
  set_editor_text("   ");
  click("mem-save");
  settle();
  EXPECT_FALSE(store().state().confirm.has_value());
  EXPECT_EQ(file->editor(), nullptr);
  EXPECT_TRUE(core_.sent_to(kSave).empty());
  EXPECT_NE(find("mem-new"), nullptr) << "back to the hint";
}

TEST_F(MemoryFileTest, TheViewShowsTheFileItsAgeAndItsDeleteButton) {
  Info info;
  api::Json shared = mem_file("\\\\?\\C:\\w\\a\\.agents\\MEMORY.md", std::string(1234, 'x'), "r7");
  shared["modified_ms"] = rt_.clock().wall_ms() - 5 * 60 * 1000;
  info.shared = shared;
  core_.ok(kLoad, info.json());
  MemoryFile* file = open_file(MemoryTarget::Shared, "p1");
  EXPECT_EQ(label("mem-path"), "C:\\w\\a\\.agents\\MEMORY.md");
  EXPECT_EQ(label("mem-meta"), "1234 字 · 5 分钟前更新");
  EXPECT_EQ(file->tab_badge(), "1234 字");
  ASSERT_NE(find("mem-content"), nullptr);
  click(find("mem-del"));
  auto asked = answer_prompt(true);
  ASSERT_TRUE(asked);
  EXPECT_EQ(
      asked->body,
      "将删除 C:\\w\\a\\.agents\\MEMORY.md。删除后 AI 助手不再看到这些内容，此操作不能撤销。");
  EXPECT_TRUE(file->saving());
  auto* del = find<widgets::IconButton>("mem-del");
  ASSERT_NE(del, nullptr) << "the delete button stays while the deletion is sent";
  EXPECT_TRUE(del->inert());
  EXPECT_DOUBLE_EQ(del->opacity(), 0.4);
}

TEST_F(MemoryFileTest, NotesHintsAndStatesBeforeTheFile) {
  struct Case {
    const char* name;
    MemoryTarget target;
    bool enabled;
    api::Json entry;  // the target's entry; null for none
    bool off_note;
    const char* shown;  // a text that must show
  };
  const api::Json missing = mem_file("/w/a/.agents/MEMORY.local.md", "", "");
  api::Json unreadable = mem_file("/w/a/.agents/MEMORY.md", "", "r1");
  unreadable["error"] = "这不是普通文件";
  const std::vector<Case> cases{
      {"project memory off", MemoryTarget::Local, false, missing, true,
       "还没有本机补充。只和这台电脑有关的事实（路径、环境差异、本机工具的坑）写在这里，不会提交进 "
       "git。"},
      {"global never warns", MemoryTarget::Global, false, nullptr, false,
       "还没有全局偏好。跨项目的个人习惯写在这里，例如回复语言、哪些操作要先确认。所有项目都会附带"
       "。"},
      {"no local entry", MemoryTarget::Local, true, nullptr, false, "正在读取…"},
      {"unreadable", MemoryTarget::Shared, true, unreadable, false, "这不是普通文件"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Info info;
    info.enabled = c.enabled;
    if (c.target == MemoryTarget::Local) info.local = c.entry;
    if (c.target == MemoryTarget::Shared) info.shared = c.entry;
    core_.ok(kLoad, info.json());
    open_file(c.target,
              c.target == MemoryTarget::Global ? std::nullopt : std::optional<std::string>("p1"));
    EXPECT_EQ(find("mem-off") != nullptr, c.off_note);
    bool shown = false;
    for (auto* l : view_->findChildren<QLabel*>()) shown |= l->text() == QString::fromUtf8(c.shown);
    EXPECT_TRUE(shown);
    EXPECT_EQ(find("mem-edit"), nullptr);
    delete view_.data();
  }
}

TEST_F(MemoryFileTest, ASaveAnsweredAfterTheViewWentChangesNothing) {
  open_shared("old");
  core_.ok(kSave, R"({"revision":"r8"})");
  click("mem-edit");
  set_editor_text("new");
  click("mem-save");
  delete view_.data();
  settle();
  EXPECT_EQ(core_.sent_to(kSave).size(), 1u);
  EXPECT_TRUE(toasts().empty());
  EXPECT_EQ(core_.sent_to(kLoad).size(), 1u) << "no reload after the view went";
}

// The editor holds every character of the file; only what the user changed differs in the save,
// whatever the file's line endings and special spaces.
TEST_F(MemoryFileTest, MemoryFileSaveChangesOnlyTheEditedWord) {
  const std::string special = "不换行\u00a0空格\u2028行内换行";
  const std::vector<std::string> files = {
      "# 记忆\r\n" + special + "\r\n\r\n旧词在这里\r\n",
      "# 记忆\n" + special + "\n旧词在这里",
  };
  core_.ok(kSave, R"({"revision":"r8"})");
  for (const std::string& original : files) {
    SCOPED_TRACE(original);
    open_shared(original);
    click("mem-edit");
    const QTextCursor word = editor()->document()->find(QStringLiteral("旧词"));
    ASSERT_FALSE(word.isNull());
    editor()->setTextCursor(word);
    type("mem-editor", "新词");
    click("mem-save");
    settle();
    std::string expected = original;
    expected.replace(expected.find("旧词"), std::string("旧词").size(), "新词");
    EXPECT_EQ(api::Json::parse(bodies(kSave).back())["content"], expected);
    delete view_.data();
  }
}

}  // namespace
