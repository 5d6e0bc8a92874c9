// The general tab's two assistant permissions against the development core: what each click
// asks and what reaches the core.
#include <QTest>
#include <memory>

#include "api/json.hpp"
#include "support/dev_core_ui_test.hpp"
#include "support/fake_store_links.hpp"
#include "ui/pages/settings/general_section.hpp"
#include "ui/pages/settings/settings.hpp"
#include "ui/state/store.hpp"
#include "ui/state/store_handle.hpp"
#include "ui/state/store_links.hpp"
#include "ui/widgets/controls.hpp"

namespace {

using api::Json;
using halvane::ui::pages::settings::GeneralSection;
using halvane::ui::pages::settings::Settings;
using halvane::ui::state::PrefsFile;
using halvane::ui::state::SettingsTab;
using halvane::ui::state::Store;
using halvane::ui::state::StoreHandle;

// Runs the real Store and page against a started core. Clicks go to the widgets, and the results
// are checked on three sides: the section's state, the Store's question and toasts, and the
// requests the core recorded.
class GeneralAgainstDevCore : public test_support::DevCoreUiTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DevCoreUiTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(start());
    StoreHandle::install(
        std::make_unique<Store>(PrefsFile(data_dir_ / "desktop-ui.json"),
                                test_support::without_update_service(
                                    halvane::ui::state::production_store_links(data_dir_))));
    store_ = &StoreHandle::get();
    // The tab is chosen before the page is built, so the page already holds the general section
    // when it is looked up below.
    store_->open_settings(SettingsTab::General);
    page_ = std::make_unique<Settings>(*store_);
    page_->resize(1000, 1400);
    page_->show();
    section_ = page_->findChild<GeneralSection*>();
    ASSERT_NE(section_, nullptr);
    // The section exists before the core has answered. The switch and the permission box appear
    // only once the two settings have been read, so waiting for them means that both values are
    // known.
    ASSERT_TRUE(wait_for([&] {
      return page_->findChild<QWidget*>("allow-commands") && page_->findChild<QWidget*>("perm-box");
    }));
  }
  void TearDown() override {
    // The page refers to the Store, so it is destroyed first.
    page_.reset();
    StoreHandle::reset();
  }

  void click(const char* id) {
    // Does not wait for the control to become live, so a test has to wait for the previous change
    // to finish before it clicks again.
    QWidget* widget = page_->findChild<QWidget*>(id);
    ASSERT_NE(widget, nullptr) << id;
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  }
  // The rendered switch, which follows the section's state on the next turn of the event loop.
  bool switch_shows(bool on) const {
    // Looked up on every call, because drawing may replace the switch; a missing one counts as not
    // matching, whichever state was asked for.
    auto* s = page_->findChild<widgets::Switch*>("allow-commands");
    return s && s->on() == on;
  }
  bool asking() const { return store_->state().confirm.has_value(); }
  bool toasted(const QString& text) const {
    // Searches all toasts and not just the last, so a later one does not hide the match.
    for (const auto& t : store_->state().toasts) {
      if (t.text == text) return true;
    }
    return false;
  }

  Store* store_ = nullptr;
  std::unique_ptr<Settings> page_;
  GeneralSection* section_ = nullptr;
};

TEST_F(GeneralAgainstDevCore, ForbiddingCommandsAsksAndAllowingSendsAtOnce) {
  // Can be dereferenced because the set-up has waited for the switch, which is drawn only after
  // the policy was read.
  EXPECT_TRUE(*section_->allow_commands());
  click("allow-commands");
  ASSERT_TRUE(asking());
  EXPECT_EQ(store_->state().confirm->title, "关闭「允许运行命令」");
  EXPECT_EQ(store_->state().confirm->body,
            "关闭后，AI 助手不能在这台电脑上运行任何命令（编译、测试、脚本、git "
            "等），只能查看、搜索和修改项目文件。\n\n一般需要让 AI 助手运行测试和编译，确定关闭？");
  store_->answer_confirm_yes();
  ASSERT_TRUE(wait_for([&] { return switch_shows(false); }));
  // Compares the whole list, so exactly one request was sent and it held only this setting.
  EXPECT_EQ(recorded("PUT", "/v1/policy"), (std::vector<Json>{Json{{"allow_commands", false}}}));
  EXPECT_TRUE(toasted("已禁止 AI 助手运行命令"));

  click("allow-commands");
  // Checked right after the click, with no wait: a question would already be in the Store's state,
  // as it was after the first click.
  EXPECT_FALSE(asking());
  ASSERT_TRUE(wait_for([&] { return switch_shows(true); }));
  EXPECT_EQ(recorded("PUT", "/v1/policy").back(), (Json{{"allow_commands", true}}));
}

TEST_F(GeneralAgainstDevCore,
       LevelsAskWithTheirSentenceOffIsSentUnaskedAndTheSelectedOneDoesNothing) {
  EXPECT_EQ(section_->level(), 0);
  click("cu-2");
  ASSERT_TRUE(asking());
  EXPECT_EQ(store_->state().confirm->title, "允许 AI 助手控制电脑");
  EXPECT_TRUE(store_->state().confirm->body.startsWith(
      "AI 助手将能在你正在使用的桌面上点按、输入文字、按键、切换窗口。\n\n注意："));
  store_->answer_confirm_yes();
  // Waits for the end of the busy state too. While busy a click is ignored, so the next check
  // would pass without proving anything about the selected card.
  ASSERT_TRUE(wait_for([&] { return section_->level() == 2 && !section_->busy(); }));
  EXPECT_TRUE(toasted("已更新 AI 助手控制电脑的权限"));

  click("cu-2");
  EXPECT_FALSE(asking());
  click("cu-0");
  EXPECT_FALSE(asking());
  ASSERT_TRUE(wait_for([&] { return section_->level() == 0; }));
  // Two requests for four clicks' worth of cards would hide nothing: the list shows that the click
  // on the selected card sent none, and that level 0 went out without a question.
  EXPECT_EQ(recorded("PUT", "/v1/computer"),
            (std::vector<Json>{Json{{"level", 2}}, Json{{"level", 0}}}));
  EXPECT_TRUE(toasted("已关闭 AI 助手控制电脑"));
}

}  // namespace
