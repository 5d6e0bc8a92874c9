/*
 * Drives the self-test panel through its button and checks what it shows for a run: steps,
 * verdict, failure and closing. Host plays the embedding view and rebuilds its layout whenever the
 * panel signals a change. Replies are scripted before the click; the request then waits in the
 * executor until settle() runs it, so the busy state can be checked in between.
 */
#include "ui/parts/self_test_panel.hpp"

#include <QVBoxLayout>

#include "home_fixture.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/icon_view.hpp"

namespace {

using halvane::ui::parts::SelfTestPanel;
using home_test::HomeFixture;

// Places the panel's button and result box as an embedding view does, again on every change.
class Host : public QWidget {
 public:
  explicit Host(bool disabled) : disabled_(disabled) {
    new QVBoxLayout(this);
    connect(&panel, &SelfTestPanel::changed, this, [this] { render(); });
    // The first render is called by hand, since the panel has signalled no change yet.
    render();
  }
  void render() {
    // Deletes the old widgets along with their layout items, so a pointer to a button from an
    // earlier render dangles after a change.
    while (QLayoutItem* item = layout()->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    layout()->addWidget(panel.run_button(disabled_));
    if (QWidget* result = panel.result_panel()) layout()->addWidget(result);
  }
  SelfTestPanel panel;

 private:
  bool disabled_;
};

class SelfTestPanelTest : public HomeFixture {
 protected:
  widgets::Button* run_button() const { return find<widgets::Button>("selftest-run"); }
  QStringList result_texts() const {
    QStringList out;
    if (auto* box = find("selftest-result")) {
      for (QLabel* label : box->findChildren<QLabel*>()) out << label->text();
    }
    return out;
  }
  Host* host_ = show(new Host(false));
};

TEST_F(SelfTestPanelTest, ADoubleClickRunsOnceAndShowsTheSteps) {
  core_.ok("POST /v1/selftest", R"({"ok":true,"steps":[
      {"key":"core","label":"后台服务","state":"ok","ms":0,"detail":"正常"},
      {"key":"tunnel","label":"隧道","state":"fail","ms":1234,"detail":"连不上"},
      {"key":"mcp","label":"MCP","state":"skipped","detail":"跳过"}]})");
  // A button rendered before the run began stays live until its view renders again.
  widgets::Button* stale = show(host_->panel.run_button(false));
  // Renamed so that click("selftest-run") finds the host's button and not this one.
  stale->setObjectName("stale-run");
  click("selftest-run");
  ASSERT_TRUE(stale->el().is_live());
  click(stale);
  EXPECT_EQ(rt_.executor().pending(), 1u);
  delete stale;
  EXPECT_EQ(run_button()->el().label(), "测试中…");
  EXPECT_FALSE(run_button()->el().is_live());
  EXPECT_TRUE(result_texts().contains("正在测试连接，请稍候…"));

  settle();
  EXPECT_EQ(core_.sent_to("POST /v1/selftest").size(), 1u);
  EXPECT_EQ(run_button()->el().label(), "测试连接");
  const QStringList texts = result_texts();
  // The verdict follows the reply's ok flag, not the steps: here it is good although the tunnel
  // step failed.
  EXPECT_TRUE(texts.contains("连接正常：AI 助手可以通过 MCP 地址使用这台电脑"));
  EXPECT_TRUE(texts.contains("0 ms"));
  EXPECT_TRUE(texts.contains("1234 ms"));
  EXPECT_TRUE(texts.contains("–")) << "a step neither ok nor failed";
  EXPECT_EQ(texts.filter(" ms").size(), 2) << "no time without ms";
  const auto icons = find("selftest-steps")->findChildren<widgets::IconView*>();
  // Three steps but two icons: the skipped one has a dash as text instead.
  ASSERT_EQ(icons.size(), 2);
  EXPECT_EQ(icons[0]->icon(), style::Icon::check);
  EXPECT_EQ(icons[1]->icon(), style::Icon::alert);
}

TEST_F(SelfTestPanelTest, VerdictsAndClosing) {
  core_.on("POST /v1/selftest",
           {api::RawResponse{200, R"({"ok":false,"steps":[]})"}, test_support::not_running()});
  click("selftest-run");
  settle();
  EXPECT_TRUE(result_texts().contains("连接有问题"));

  click("selftest-run");
  settle();
  EXPECT_TRUE(result_texts().contains("测试失败"));
  EXPECT_TRUE(result_texts().contains(QString::fromUtf8(api::kMessageUnreachable.data())));
  // The failed second run leaves no result, not even the first run's.
  EXPECT_FALSE(host_->panel.result().has_value());

  click("selftest-close");
  EXPECT_EQ(find("selftest-result"), nullptr);
  EXPECT_EQ(run_button()->el().label(), "测试连接");
  EXPECT_TRUE(toasts().empty()) << "the self-test tells its outcome in its box only";
}

TEST_F(SelfTestPanelTest, TheCallersFlagDisablesOnlyTheButton) {
  SelfTestPanel panel;
  widgets::Button* button = show(panel.run_button(true));
  click(button);
  EXPECT_FALSE(button->el().is_live());
  EXPECT_EQ(button->el().label(), "测试连接");
  EXPECT_FALSE(panel.running());
  // Nothing was queued, so the click started no run.
  EXPECT_EQ(rt_.executor().pending(), 0u);
}

}  // namespace
