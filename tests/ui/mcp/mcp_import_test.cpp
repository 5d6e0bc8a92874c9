// The import modal over a scripted core: ticks kept by id, the limit of enabled services,
// reading a chosen file, the clipboard, and a modal that cannot close while it saves.
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "import_fixture.hpp"
#include "support/path_answers.hpp"
#include "ui/pages/mcp/import_modal.hpp"
#include "ui/shell/shell.hpp"
#include "ui/widgets/controls.hpp"

namespace {

using namespace mcp_test;
using halvane::ui::pages::mcp::McpImport;

// Exercises the import modal with scripted replies, so limits, bad files and timing can be set
// exactly. Text reaches the input by paste_text(), the clipboard button or a picked file, and each
// route rebuilds the preview rows. The ticks on those rows decide the button's label, the limit
// message and what is saved. The file picker is answered by the test through answers_, after the
// click that opens it, and settle() then lets the read or the saves finish.
class McpImportTest : public ImportFixture {
 protected:
  McpImport* open_import(const std::vector<Svc>& services) {
    // A test may open the modal twice with different lists, so the earlier page is removed first;
    // on the first call the pointer is null and nothing happens.
    delete page_.data();
    list(services);
    core_.on_any({test_support::ok_reply(tools_body({}))});
    open_page();
    click("mcp-import");
    return modal<McpImport>();
  }
  // Sets the input directly, without the clipboard, and runs pending events so the preview matches
  // the text.
  void paste_text(const QString& text) {
    find<QPlainTextEdit>("imp-input")->setPlainText(text);
    test_support::process_ui_events();
  }
  // The row must exist, as it is used without a null check.
  bool checked(int row) const {
    auto* mark = find(QString("imp-row-%1").arg(row))->findChild<widgets::CheckMark*>();
    return mark->isChecked();
  }
  QString go_label() const { return button("imp-go")->el().label(); }
  bool go_enabled() const { return button("imp-go")->el().is_live(); }
  std::string write_file(const std::string& name, const std::string& bytes) {
    const auto path = home_.path() / name;
    // Binary mode keeps the byte count exact, which the size limit test depends on, and the
    // temporary stream closes before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  test_support::PathAnswers answers_;
};

// Gives ids s0, s1 and so on, with the enabled flag left at its default, which the limit counts as
// enabled.
std::vector<Svc> enabled_services(int count) {
  std::vector<Svc> out;
  for (int i = 0; i < count; ++i) out.push_back({"s" + std::to_string(i)});
  return out;
}

TEST_F(McpImportTest, TicksStayWithTheirIdsAcrossEdits) {
  ASSERT_NE(open_import({{"github"}}), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), find("imp-input"));
  EXPECT_EQ(find<QPlainTextEdit>("imp-input")->placeholderText().toUtf8().size(), 131);
  EXPECT_EQ(go_label(), "导入");
  EXPECT_FALSE(go_enabled());
  paste_text(R"({"mcpServers":{"github":{"command":"srv"},"fs":{"command":"srv"}}})");
  EXPECT_TRUE(texts_in("imp-row-0").contains("已存在 · 将覆盖"));
  EXPECT_FALSE(checked(0));
  EXPECT_TRUE(checked(1));
  EXPECT_EQ(go_label(), "导入 1 个服务");

  // Both ticks are turned away from their defaults, so a preview that reset them on the next edit
  // would be noticed.
  click("imp-row-0");
  click("imp-row-1");
  EXPECT_TRUE(checked(0));
  EXPECT_FALSE(checked(1));
  // "fs" keeps its place but becomes "files": the new id starts from the default tick.
  paste_text(R"({"mcpServers":{"github":{"command":"srv"},"files":{"command":"srv"}}})");
  // "github" keeps the tick set by hand, while a reset would have cleared it.
  EXPECT_TRUE(checked(0));
  EXPECT_TRUE(checked(1));
  EXPECT_EQ(go_label(), "导入 2 个服务");

  paste_text(R"({"mcpServers":{"x":{"command":"nowhere"}}})");
  EXPECT_TRUE(texts_in("imp-row-0").contains("无法导入"));
  EXPECT_FALSE(checked(0));
  // A service whose command is not found cannot be ticked by a click, so the button has nothing to
  // import.
  click("imp-row-0");
  EXPECT_FALSE(checked(0));
  EXPECT_FALSE(go_enabled());

  paste_text("{\"mcpServers\":");
  EXPECT_TRUE(texts_in("imp-message").startsWith("JSON 格式不对："));
  EXPECT_FALSE(find("imp-list")->isVisibleTo(&window_));
  // Blank text is treated as no input: there is neither a parse error nor a list.
  paste_text("  \n ");
  EXPECT_TRUE(texts_in("imp-message").isEmpty());
  EXPECT_FALSE(find("imp-list")->isVisibleTo(&window_));
}

// However many rows each paste brings, the preview shows all of them and only the dialog's body
// scrolls.
TEST_F(McpImportTest, OneScrollBarAsThePreviewGrowsAndShrinks) {
  window_.resize(720, 520);
  ASSERT_NE(open_import({}), nullptr);
  auto* list = find("imp-list")->findChild<QScrollArea*>();
  for (int services : {1, 6, 2}) {
    SCOPED_TRACE(services);
    QString config;
    // Each entry starts with a comma, and mid(1) drops the first, so two services give
    // "s0":{…},"s1":{…}.
    for (int i = 0; i < services; ++i) config += QString(R"(,"s%1":{"command":"srv"})").arg(i);
    paste_text(R"({"mcpServers":{)" + config.mid(1) + "}}");
    EXPECT_EQ(list->height(), list->widget()->height());
    // Its rows' own height: a list that kept a taller height would stretch them to fill it.
    EXPECT_EQ(list->height(), list->widget()->sizeHint().height()) << "not as tall as its rows";
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0) << "the list hides rows";
    EXPECT_FALSE(list->verticalScrollBar()->isVisible());
  }
}

TEST_F(McpImportTest, TheLimitCountsEveryEnabledServiceOnce) {
  // The limit is already exceeded by the existing services, so the message appears before anything
  // is pasted.
  ASSERT_NE(open_import(enabled_services(33)), nullptr);
  EXPECT_EQ(texts_in("imp-limit"),
            "导入后会有 33 个服务同时启用，超过上限 32。请先取消勾选几个，或停用已有的服务。");
  EXPECT_FALSE(go_enabled());
  store().close_modal();
  test_support::process_ui_events();

  // 31 services plus "old" make 32, exactly the limit.
  auto services = enabled_services(31);
  services.push_back({"old", std::nullopt});  // enabled unset counts as enabled
  ASSERT_NE(open_import(services), nullptr);
  paste_text(R"({"mcpServers":{"old":{"command":"srv"},"off":{"command":"srv","disabled":true}}})");
  // "old" exists and starts unticked. Once ticked it replaces a service already counted, and "off"
  // is imported disabled, so the total stays at 32.
  click("imp-row-0");
  EXPECT_EQ(go_label(), "导入 2 个服务");
  EXPECT_TRUE(go_enabled()) << "replacing an enabled service counts once";
  EXPECT_TRUE(texts_in("imp-limit").isEmpty());

  // "old" keeps its tick from before, and "new" adds one enabled service: 32 + 1 = 33.
  paste_text(R"({"mcpServers":{"old":{"command":"srv"},"new":{"command":"srv"}}})");
  EXPECT_EQ(texts_in("imp-limit"),
            "导入后会有 33 个服务同时启用，超过上限 32。请先取消勾选几个，或停用已有的服务。");
  EXPECT_FALSE(go_enabled());
  // Called directly to get past the disabled button: the import checks the limit itself and sends
  // nothing.
  modal<McpImport>()->import_checked();
  test_support::process_ui_events();
  EXPECT_TRUE(texts_in("imp-error").startsWith("导入后会有 33 个服务同时启用"));
  settle();
  EXPECT_TRUE(core_.sent_to(kSaveLocal).empty());
}

TEST_F(McpImportTest, AChosenFileOfUpToOneMebibyteIsRead) {
  ASSERT_NE(open_import({}), nullptr);
  const std::string config = R"({"mcpServers":{"fs":{"command":"srv"}}})";
  // Trailing spaces are valid after JSON, so the padded file still parses at exactly 1,048,576
  // bytes.
  const std::string exact = config + std::string(1'048'576 - config.size(), ' ');
  click("imp-file");
  ASSERT_EQ(answers_.open(), 1u);
  answers_.answer_next({write_file("exact.json", exact)});
  settle();
  EXPECT_EQ(find<QPlainTextEdit>("imp-input")->toPlainText().size(), 1'048'576);
  EXPECT_EQ(go_label(), "导入 1 个服务");

  click("imp-file");
  // One byte more is refused, and the text read before stays in the input.
  answers_.answer_next({write_file("large.json", exact + " ")});
  settle();
  EXPECT_EQ(texts_in("imp-error"), "文件太大（超过 1 MB），不像是 MCP 配置");
  EXPECT_EQ(find<QPlainTextEdit>("imp-input")->toPlainText().size(), 1'048'576);

  click("imp-file");
  // The byte E9 followed by a quotation mark is not valid UTF-8. The file is refused as
  // unreadable, and the earlier preview remains.
  answers_.answer_next({write_file("latin1.json", "{\"mcpServers\":{\"caf\xE9\":{}}}")});
  settle();
  EXPECT_EQ(texts_in("imp-error"), "读取文件失败，请确认文件存在且可以打开。");
  EXPECT_NE(log_text().find("导入 MCP 配置:读取文件失败:"), std::string::npos) << log_text();
  EXPECT_EQ(go_label(), "导入 1 个服务");

  click("imp-file");
  answers_.answer_next({(home_.path() / "missing.json").string()});
  settle();
  EXPECT_EQ(texts_in("imp-error"), "读取文件失败，请确认文件存在且可以打开。");
  // The user sees the same message as for bad bytes, but the log tells the steps apart: here it
  // was getting the file's details that failed.
  EXPECT_NE(log_text().find("导入 MCP 配置:读取文件信息失败:"), std::string::npos) << log_text();
}

TEST_F(McpImportTest, AModalClosedWhilePickingReadsNothing) {
  ASSERT_NE(open_import({}), nullptr);
  const std::string log_before = log_text();
  click("imp-file");
  store().close_modal();
  test_support::process_ui_events();
  // The answer arrives after the modal is gone. The file has bad bytes on purpose, since reading
  // it would leave a trace in the log.
  answers_.answer_next({write_file("latin1.json", "{\"caf\xE9\":1}")});
  settle();
  EXPECT_EQ(log_text(), log_before) << "the file would have been refused with a log line";
  click("mcp-import");
  EXPECT_TRUE(find<QPlainTextEdit>("imp-input")->toPlainText().isEmpty());
}

TEST_F(McpImportTest, TheClipboardMustHoldText) {
  ASSERT_NE(open_import({}), nullptr);
  paste_text("srv --flag");
  // White space alone counts as no text, and the failed paste must not wipe what was typed.
  QGuiApplication::clipboard()->setText(" \n ");
  click("imp-paste");
  EXPECT_EQ(texts_in("imp-error"), "剪贴板里没有文字");
  EXPECT_EQ(find<QPlainTextEdit>("imp-input")->toPlainText(), "srv --flag");
  QGuiApplication::clipboard()->setText("npx -y @modelcontextprotocol/server-github");
  click("imp-paste");
  // A successful paste clears the earlier error and replaces the input; the row takes its name
  // from the package.
  EXPECT_TRUE(texts_in("imp-error").isEmpty());
  EXPECT_TRUE(texts_in("imp-row-0").contains("server-github"));
}

TEST_F(McpImportTest, EscapeWaitsForTheSavesAndSuccessCloses) {
  ASSERT_NE(open_import({}), nullptr);
  core_.ok(kSaveLocal, R"({"ok":true})");
  paste_text(
      R"({"mcpServers":{"a":{"command":"srv","env":{"TOKEN":"<token>"}},"b":{"command":"srv","cwd":"/w"}}})");
  click("imp-go");
  // Checked before settle(), while the saves are still running.
  EXPECT_TRUE(modal<McpImport>()->importing());
  EXPECT_FALSE(button("imp-cancel")->el().is_live());
  EXPECT_FALSE(find("imp-input")->isEnabled());
  halvane::ui::shell::dismiss_on_escape(store());
  EXPECT_NE(store().state().modal.data(), nullptr);
  settle();
  EXPECT_EQ(store().state().modal.data(), nullptr);
  EXPECT_EQ(toasts().back().first, "已导入 2 个 MCP 服务，正在检测工具…");
  const auto sent = bodies(kSaveLocal);
  ASSERT_EQ(sent.size(), 2u);
  // The command is saved as the full path of the program found, the id doubles as the name, and
  // the placeholder "<token>" becomes an empty value under its kept key.
  EXPECT_EQ(sent[0].dump(), api::Json({{"id", "a"},
                                       {"name", "a"},
                                       {"executable", bin("srv")},
                                       {"args", api::Json::array()},
                                       {"cwd", nullptr},
                                       {"enabled", true},
                                       {"env_keys", {"TOKEN"}},
                                       {"env", {{"TOKEN", ""}}}})
                                .dump());
  EXPECT_EQ(sent[1]["cwd"], "/w");
  // One read was made when the page opened and one after the import.
  EXPECT_EQ(core_.sent_to("GET /v1/mcp/providers").size(), 2u) << "the page reloads";
}

}  // namespace
