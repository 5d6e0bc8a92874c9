// The about tab against a scripted core and a scripted updater: the versions and the start-up
// states, the update card following the Store until a check is made here, export, copy, repair
// and the log folder.
#include "ui/pages/settings/about_section.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <filesystem>

#include "product.hpp"
#include "settings_fixture.hpp"
#include "support/stand_in_log.hpp"
#include "ui/widgets/link.hpp"

namespace settings_test {
namespace {

using halvane::ui::pages::settings::AboutSection;
using test_support::FakeUpdateLink;
using test_support::process_ui_events;

namespace fs = std::filesystem;

// Planted in the gateway address of the reply, so that the copy test can search the clipboard for
// it.
constexpr const char* kPlantedToken = "hlv_ses_Pl4ntedS3ssion";

// A full diagnostics reply in which only the core version varies. The startup value mixes a nested
// object, a list, an object inside a list and an empty list, so that flattening it into rows meets
// each of those shapes.
api::Json diagnostics_json(const std::string& core_version) {
  return {{"core_version", core_version},
          {"lumaport_version", "lumaport 1.2.3 (commit abcdef123456)"},
          {"os", "macos"},
          {"arch", "arm64"},
          {"gateway_url", std::string("https://gw.halvane.app/?session=") + kPlantedToken},
          {"data_dir", "/Users/lin/Halvane"},
          {"logs_dir", "/Users/lin/Halvane/logs"},
          {"local_api_listen", "127.0.0.1:7616"},
          {"lumaport_listen", "127.0.0.1:7617"},
          {"startup", api::Json::parse(R"({"a":{"b":1},"c":[1,2],"d":[{"e":true}],"f":[]})")}};
}

// Opens the about tab on scripted replies. Buttons start requests whose answers arrive in
// settle(), so a check placed between click() and settle() sees the busy state, and one after it
// sees the result.
class AboutTab : public SettingsFixture {
 protected:
  // The version is padded with spaces on purpose: it has to count as equal to the interface's
  // version and still be displayed unchanged. Tests that need another reply replace this one
  // before opening the tab.
  AboutTab() { core_.ok("GET /v1/diagnostics", diagnostics_json(" 0.0.55 ").dump()); }

  // Null while no page is open.
  AboutSection* about() const { return page_ ? page_->findChild<AboutSection*>() : nullptr; }
  // A fresh page on the about tab, as a later visit creates it.
  void reopen() {
    // The old page has to go first, so that the new one loads its diagnostics again instead of
    // showing what the earlier visit fetched.
    delete page_.data();
    open(SettingsTab::About);
  }
  QString button_label(const QString& id) const {
    auto* b = find<widgets::Button>(id);
    return b ? b->el().label() : QString();
  }
  static QString clipboard() { return QGuiApplication::clipboard()->text(); }
  // The visible labels' texts inside the element, in the order they were placed.
  QStringList texts_in(const QString& id) const {
    QStringList out;
    for (QLabel* label : find(id)->findChildren<QLabel*>()) {
      // Hidden labels are skipped, so the result is what a user could read, not all that the
      // element contains.
      if (label->isVisible()) out << label->text();
    }
    return out;
  }
};

TEST_F(AboutTab, VersionsWarnOnlyWhenTheCoreIsAnotherVersion) {
  open(SettingsTab::About);
  EXPECT_EQ(core_.requests(), std::vector<std::string>{"GET /v1/diagnostics"});
  // The padded version matches once the spaces around it are ignored.
  EXPECT_FALSE(shown("core-version-warning"));
  const QString text = shown_text();
  EXPECT_TRUE(text.contains(" 0.0.55 ")) << "shown as received";
  // The long form "lumaport 1.2.3 (commit abcdef123456)" is cut down to the version and the first
  // seven characters of the commit.
  EXPECT_TRUE(text.contains("1.2.3 · abcdef1"));
  EXPECT_TRUE(text.contains("macos / arm64"));
  // The listen addresses are in the reply but stay off the page.
  EXPECT_FALSE(text.contains("127.0.0.1"));

  // A suffix is enough to make it another version: 0.0.55-beta is not taken for 0.0.55.
  core_.ok("GET /v1/diagnostics", diagnostics_json("0.0.55-beta").dump());
  reopen();
  ASSERT_TRUE(shown("core-version-warning"));
  EXPECT_TRUE(shown_text().contains("与界面版本不一致，建议重新安装"));
  EXPECT_TRUE(shown_text().contains("0.0.55-beta"));
}

TEST_F(AboutTab, StartupStatesAreRowsAndTheCardIsAbsentWithoutThem) {
  open(SettingsTab::About);
  ASSERT_TRUE(shown("startup-card"));
  // Each row's label followed by its value, between the card's title and its hint.
  QStringList texts = texts_in("startup-card");
  // Guards the two removals below, which need a title and a hint to take away.
  ASSERT_GE(texts.size(), 2);
  EXPECT_EQ(texts.takeFirst(), "启动诊断");
  texts.removeLast();
  // Nested keys join with a dot and list positions go in brackets, so {"d":[{"e":true}]} becomes
  // d[0].e. The plain list stays on one row, true turns into a word, and the empty list shows a
  // dash.
  EXPECT_EQ(texts, (QStringList{"a.b", "1", "c", "1, 2", "d[0].e", "是", "f", "—"}));
  api::Json without = diagnostics_json("0.0.55");
  // The key is missing altogether here, which is different from a startup value that is present
  // but empty.
  without.erase("startup");
  core_.ok("GET /v1/diagnostics", without.dump());
  reopen();
  EXPECT_TRUE(shown("versions-card"));
  EXPECT_FALSE(shown("startup-card"));
}

TEST_F(AboutTab, AFailedLoadShowsItsCalloutAndNoSupportButtons) {
  core_.on("GET /v1/diagnostics",
           {std::unexpected(api::ApiError{"http", "后台服务暂时不可用。", 503})});
  open(SettingsTab::About);
  ASSERT_TRUE(shown("about-error"));
  EXPECT_TRUE(shown_text().contains("后台服务暂时不可用。"));
  // The facts keep their loading text after the failure; the callout is what tells the user that
  // the load ended.
  EXPECT_TRUE(shown_text().contains("加载中…"));
  // These four are withheld when there are no diagnostics, while the update check and the site
  // link below do not depend on them.
  for (const char* id : {"export-diag", "copy-diag", "repair-login", "open-logs"}) {
    EXPECT_FALSE(shown(id)) << id;
  }
  EXPECT_TRUE(shown("check-update"));
  EXPECT_TRUE(shown("about-site"));
}

TEST_F(AboutTab, CopiedDiagnosticsAreTheFactsWithTheirCredentialsMasked) {
  open(SettingsTab::About);
  // A marker text, so that the comparison below cannot pass on something an earlier test left on
  // the clipboard.
  QGuiApplication::clipboard()->setText("before");
  click("copy-diag");
  // The version keeps its spaces and the commit its full length, unlike on the page. In the
  // gateway address the session value alone is replaced, so the host and the parameter name remain
  // readable.
  EXPECT_EQ(clipboard(),
            "Halvane core  0.0.55 \n"
            "Lumaport lumaport 1.2.3 (commit abcdef123456)\n"
            "系统 macos/arm64\n"
            "网关 https://gw.halvane.app/?session=(已隐藏)\n"
            "数据目录 /Users/lin/Halvane\n"
            "日志目录 /Users/lin/Halvane/logs\n"
            "--- 启动诊断 ---\n"
            "a.b: 1\n"
            "c: 1, 2\n"
            "d[0].e: 是\n"
            "f: —");
  // Searches for the planted token itself, so the check holds even if the expected text above is
  // edited.
  EXPECT_FALSE(clipboard().contains(kPlantedToken));
  EXPECT_EQ(toasts().back(),
            (ShownToast{"已复制诊断信息（不含密码和 MCP 地址）", ToastKind::Success}));
}

TEST_F(AboutTab, ExportCopiesThePathOnlyWhenTheCoreDidNotRevealIt) {
  open(SettingsTab::About);
  QGuiApplication::clipboard()->setText("before");
  core_.ok("POST /v1/diagnostics/export", R"({"path":"/p/diag.tar","opened":true})");
  click("export-diag");
  // Read before settle(), while the export is still waiting for its answer.
  EXPECT_EQ(button_label("export-diag"), "正在导出…");
  EXPECT_FALSE(live("export-diag"));
  // Calls the method directly, because the disabled button would swallow a second click and leave
  // the section's own guard against a second export untested.
  about()->export_diagnostics();
  settle();
  EXPECT_EQ(core_.sent_to("POST /v1/diagnostics/export").size(), 1u) << "one export at a time";
  EXPECT_EQ(toasts().back(), (ShownToast{"诊断包已生成，已在访达中选中", ToastKind::Success}));
  EXPECT_EQ(clipboard(), "before");
  EXPECT_TRUE(live("export-diag"));

  // The same reply with opened false: the user cannot see the file in Finder, so the path goes to
  // the clipboard instead.
  core_.ok("POST /v1/diagnostics/export", R"({"path":"/p/diag.tar","opened":false})");
  click("export-diag");
  settle();
  EXPECT_EQ(toasts().back(), (ShownToast{"诊断包已生成，路径已复制", ToastKind::Success}));
  EXPECT_EQ(clipboard(), "/p/diag.tar");

  core_.on("POST /v1/diagnostics/export",
           {std::unexpected(api::ApiError{"http", "诊断包写入失败。", 500})});
  click("export-diag");
  settle();
  EXPECT_EQ(toasts().back(), (ShownToast{"导出失败：诊断包写入失败。", ToastKind::Error}));
  // The label returns to normal after a failure too, so the export can be tried again.
  EXPECT_EQ(button_label("export-diag"), "导出诊断包");
}

TEST_F(AboutTab, RepairAsksThenReloadsDiagnosticsAndStatusWhetherItWorkedOrNot) {
  open(SettingsTab::About);
  core_.ok("POST /v1/runtime/repair", R"({"ok":true})");
  click("repair-login");
  // Declining comes first, to show that the request depends on the answer and not on the click.
  const auto declined = answer_prompt(false);
  ASSERT_TRUE(declined);
  EXPECT_EQ(declined->title, "修复后台服务");
  EXPECT_EQ(declined->body,
            "这会修复这台电脑上 Halvane 的内部登录状态，并重启后台服务。账号、设备、MCP "
            "地址和项目文件都不会改动。只在添加项目失败，或一直提示后台服务连不上时使用。继续？");
  EXPECT_EQ(declined->label, "修复");
  EXPECT_FALSE(declined->danger);
  settle();
  EXPECT_TRUE(core_.sent_to("POST /v1/runtime/repair").empty());

  // A new version in the next reply makes the reload after the repair visible.
  core_.ok("GET /v1/diagnostics", diagnostics_json("0.0.56").dump());
  // Empties the recorded calls, so that the status call found later can only come from the repair.
  link_->take_calls();
  click("repair-login");
  answer_prompt(true);
  EXPECT_EQ(button_label("repair-login"), "正在修复…");
  EXPECT_FALSE(live("repair-login"));
  settle();
  const auto repairs = core_.sent_to("POST /v1/runtime/repair");
  ASSERT_EQ(repairs.size(), 1u);
  // The request has no body at all, not an empty object, and carries a time limit of 120.
  EXPECT_EQ(repairs[0].body, std::nullopt);
  EXPECT_EQ(repairs[0].timeout, 120u);
  EXPECT_EQ(toasts().back(), (ShownToast{"后台服务已修复", ToastKind::Success}));
  // One load on opening the tab and one after the repair make two; the declined prompt added none.
  EXPECT_EQ(core_.sent_to("GET /v1/diagnostics").size(), 2u);
  EXPECT_EQ(about()->diagnostics()->core_version, "0.0.56") << "the reload replaced them";
  EXPECT_EQ(link_->take_calls(), std::vector<std::string>{"status"});
  EXPECT_TRUE(live("repair-login"));

  // Now both the repair and the reload after it fail. The reload is still sent, which brings the
  // count to three, and the toast reports the repair's error, not the reload's.
  core_.on("POST /v1/runtime/repair",
           {std::unexpected(api::ApiError{"http", "后台服务没有响应。", 503})});
  core_.on("GET /v1/diagnostics", {std::unexpected(api::ApiError{"http", "读不到。", 503})});
  click("repair-login");
  answer_prompt(true);
  settle();
  EXPECT_EQ(toasts().back(), (ShownToast{"修复失败：后台服务没有响应。", ToastKind::Error}));
  EXPECT_EQ(core_.sent_to("GET /v1/diagnostics").size(), 3u);
  EXPECT_EQ(link_->take_calls(), std::vector<std::string>{"status"});
  // An earlier good load outlives a failed reload, so the page keeps its facts and buttons instead
  // of falling back to the error callout.
  EXPECT_EQ(about()->diagnostics()->core_version, "0.0.56") << "a failed reload keeps them";
  EXPECT_FALSE(shown("about-error")) << "and says nothing";
}

TEST_F(AboutTab, ResultsOfAReleasedSectionAreDropped) {
  open(SettingsTab::About);
  core_.ok("POST /v1/runtime/repair", R"({"ok":true})");
  click("repair-login");
  answer_prompt(true);
  // Drops the calls recorded so far, so the count below covers what happens after the tab is left.
  link_->take_calls();
  store().open_settings(SettingsTab::Device);
  // Lets the page release the section before settle() delivers the repair's answer; the test
  // depends on that order.
  process_ui_events();
  settle();
  // The request itself still goes out. What is dropped is its outcome: no toast, no reload of the
  // diagnostics and no status refresh.
  EXPECT_EQ(core_.sent_to("POST /v1/runtime/repair").size(), 1u);
  EXPECT_TRUE(toasts().empty());
  EXPECT_EQ(core_.sent_to("GET /v1/diagnostics").size(), 1u);
  EXPECT_EQ(std::ranges::count(link_->take_calls(), "status"), 0) << "no status refresh";

  store().open_settings(SettingsTab::About);
  settle();
  EXPECT_EQ(core_.sent_to("GET /v1/diagnostics").size(), 2u) << "a new visit loads again";
  // The new section starts with a usable button and does not inherit the busy state of the one
  // that was released.
  EXPECT_TRUE(live("repair-login"));
}

TEST_F(AboutTab, ACheckHereFindsAnOfferThatOpensTheUpdateDialog) {
  open(SettingsTab::About);
  EXPECT_FALSE(shown("install-update"));
  // The notes hold nothing but white space, which must not turn into a blank line on the card.
  updater_->set_feed(FakeUpdateLink::offer("0.0.56", " \n "));
  click("check-update");
  EXPECT_EQ(button_label("check-update"), "检查中…");
  EXPECT_FALSE(live("check-update"));
  settle();
  ASSERT_TRUE(shown("offer-version"));
  EXPECT_TRUE(shown_text().contains("可用版本"));
  EXPECT_TRUE(shown_text().contains("0.0.56"));
  for (const QString& text : texts_in("update-card")) {
    // An empty label is allowed; one that holds only white space fails the check.
    EXPECT_FALSE(!text.isEmpty() && text.trimmed().isEmpty()) << "blank notes show no line";
  }
  EXPECT_EQ(button_label("check-update"), "检查更新");
  // What a check finds here stays with the tab until the user asks to install it, and the click on
  // install-update below then hands it to the Store.
  EXPECT_FALSE(store().state().update_offer) << "the Store is not touched";
  EXPECT_EQ(updater_->take_calls(), std::vector<std::string>{"feed"});

  click("install-update");
  EXPECT_TRUE(store().state().update_modal_open);
  ASSERT_TRUE(store().state().update_offer);
  EXPECT_EQ(store().state().update_offer->version, "0.0.56");
  EXPECT_TRUE(updater_->take_calls().empty()) << "the dialog downloads, not the tab";
}

TEST_F(AboutTab, AFailedCheckSaysWhyAndNothingNewerSaysUpToDate) {
  open(SettingsTab::About);
  // An unexpected value is a failed check, while the empty optional used further down is a
  // successful check that found nothing newer.
  updater_->set_feed(std::unexpected(std::string("网络不通")));
  click("check-update");
  settle();
  EXPECT_TRUE(shown_text().contains("检查更新失败：网络不通"));
  EXPECT_FALSE(shown("offer-version"));

  updater_->set_feed(std::optional<update::UpdateOffer>());
  click("check-update");
  settle();
  EXPECT_FALSE(shown_text().contains("检查更新失败")) << "a new check clears the note";
  EXPECT_TRUE(shown_text().contains("已是最新"));
}

TEST_F(AboutTab, TheStoresOfferIsFollowedUntilACheckIsMadeHere) {
  open(SettingsTab::About);
  // The offer reaches the Store from outside the tab, and the card picks it up without a check
  // being made here.
  store().take_update_offer(FakeUpdateLink::offer("0.0.57", "更快的连接。"));
  process_ui_events();
  ASSERT_TRUE(shown("install-update"));
  EXPECT_TRUE(shown_text().contains("0.0.57"));
  EXPECT_TRUE(shown_text().contains("更快的连接。"));

  updater_->set_feed(std::optional<update::UpdateOffer>());
  click("check-update");
  // Checked before settle(): the old offer disappears when the check starts, not when its answer
  // arrives.
  EXPECT_FALSE(shown("install-update")) << "a check hides the offer at once";
  EXPECT_FALSE(shown("offer-version"));
  settle();
  EXPECT_TRUE(shown_text().contains("已是最新"));
  // From the first check on, the card shows that check's result, so a later offer in the Store
  // leaves it unchanged.
  store().take_update_offer(FakeUpdateLink::offer("0.0.58"));
  process_ui_events();
  EXPECT_FALSE(shown("install-update")) << "no longer following the Store";
}

TEST_F(AboutTab, TheLogFolderOpensOnlyWhenItIsAnExistingFolder) {
  test_support::StandInLog calls(home_.path());
  // Inside the test's own home and not created yet, so the first click meets a missing folder.
  const fs::path logs = home_.path() / "logs";
  api::Json reply = diagnostics_json("0.0.55");
  reply["logs_dir"] = logs.string();
  core_.ok("GET /v1/diagnostics", reply.dump());
  open(SettingsTab::About);
  QGuiApplication::clipboard()->setText("before");

  click("open-logs");
  EXPECT_EQ(toasts(),
            (std::vector<ShownToast>{{"无法打开访达，已复制日志目录路径", ToastKind::Info}}));
  EXPECT_EQ(clipboard(), QString::fromStdString(logs.string()));
  EXPECT_TRUE(calls.args_of("open").empty()) << "a missing folder starts nothing";

  fs::create_directories(logs);
  QGuiApplication::clipboard()->setText("before");
  click("open-logs");
  // Waits for the call to be logged, since open runs as a process of its own.
  EXPECT_EQ(calls.wait_for("open", 1), (std::vector<std::vector<std::string>>{{logs.string()}}));
  // Still the one toast from the first click; opening an existing folder says nothing and leaves
  // the clipboard alone.
  EXPECT_EQ(toasts().size(), 1u);
  EXPECT_EQ(clipboard(), "before");
}

TEST_F(AboutTab, TheSiteLinkShowsTheAddressAndOpensIt) {
  test_support::StandInLog calls(home_.path());
  open(SettingsTab::About);
  auto* link = find<widgets::Link>("about-site");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->label()->text(), "halvane.app");
  click("about-site");
  // The label shows the bare host, whereas open is handed the full address from the product
  // constants.
  EXPECT_EQ(calls.wait_for("open", 1),
            (std::vector<std::vector<std::string>>{{std::string(product::kWebsite)}}));
  EXPECT_TRUE(toasts().empty());
}

}  // namespace
}  // namespace settings_test
