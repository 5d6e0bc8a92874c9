// The whole first-run walk against the development core, by element id, as a new user takes it:
// sign up, the mailed code, this computer registered under the default name, the address
// masked, then the pages.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "api/devices.hpp"
#include "api/token.hpp"
#include "support/data_home.hpp"
#include "support/dev_core.hpp"
#include "support/fake_store_links.hpp"
#include "support/fixture_home.hpp"
#include "support/private_network.hpp"
#include "support/test_secrets.hpp"
#include "support/ui_runtime.hpp"
#include "ui/executor.hpp"
#include "ui/parts/url_box.hpp"
#include "ui/shell/main_window.hpp"
#include "ui/shell/shell.hpp"
#include "ui/state/store_handle.hpp"

namespace {

using halvane::ui::state::PageKind;
using halvane::ui::state::StoreHandle;
using namespace std::chrono_literals;

// Typed into the form, then used to pick this user's mail from the outbox and to build the
// expected request bodies.
constexpr const char* kEmail = "walk@example.com";

// Runs a real window and Store against a development core that a test starts for itself. The core,
// the preferences file and the helpers that read the core's files all share data_dir_.
class OnboardingAgainstDevCore : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT here leaves SetUp at once and the test body is skipped, but TearDown still
    // runs, so it has to cope with a window that was never built.
    ASSERT_TRUE(test_support::enter_private_network());
    core_ = std::make_unique<test_support::DevCore>(data_dir_);
    ASSERT_TRUE(core_->ready());
    api::forget_local_api_token();
    rt_ =
        std::make_unique<test_support::TestRuntime>(std::make_unique<halvane::ui::PoolExecutor>());
    // The window takes a reference to the installed Store, so the Store has to be in place first.
    StoreHandle::install(std::make_unique<halvane::ui::state::Store>(
        halvane::ui::state::PrefsFile(data_dir_ / "desktop-ui.json"),
        test_support::without_update_service(
            halvane::ui::state::production_store_links(data_dir_))));
    window_ = std::make_unique<halvane::ui::shell::MainWindow>(StoreHandle::get());
    window_->resize(1000, 900);
    window_->show();
  }
  void TearDown() override {
    // The window refers to the Store and goes first. The runtime and the core follow as members,
    // in reverse order of declaration.
    window_.reset();
    StoreHandle::reset();
  }

  // Lets seconds pass for the Store's tick while waiting for `done`, for 30 s at most.
  template <class Pred>
  bool run_until(Pred done) {
    // Two clocks run here: the deadline is real time, while each round moves the scheduler by 1 s
    // and spends at least 20 × 5 ms = 100 ms handling events. Thirty real seconds therefore cover
    // at most about 300 scheduled ones. A condition that already holds returns without moving the
    // scheduler.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      rt_->scheduler().advance(1000ms);
      for (int i = 0; i < 20; ++i) {
        test_support::process_ui_events();
        std::this_thread::sleep_for(5ms);
      }
    }
    return true;
  }

  // The shown widget of this id: a replaced step lingers, hidden, until its deferred deletion.
  template <class T = QWidget>
  T* find(const QString& id) const {
    for (T* w : window_->findChildren<T*>(id)) {
      if (w->isVisible()) return w;
    }
    return nullptr;
  }
  bool shows_text(const QString& text) const {
    for (QLabel* label : window_->findChildren<QLabel*>()) {
      if (label->isVisible() && label->text().contains(text)) return true;
    }
    return false;
  }
  // Empty while no step title is shown, so a polling comparison is just false between two steps.
  QString title() const {
    auto* label = find<QLabel>("step-title");
    return label ? label->text() : QString();
  }
  // The keys add to what the field already holds; a test that wants to replace text clears the
  // field first. A failed ASSERT leaves only this helper, not the calling test.
  void type(const QString& id, const QString& text) {
    auto* input = find<QLineEdit>(id);
    ASSERT_NE(input, nullptr) << id.toStdString();
    QTest::keyClicks(input, text);
  }
  void click(const QString& id) {
    QWidget* widget = find(id);
    ASSERT_NE(widget, nullptr) << id.toStdString();
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  }
  // Reads the outbox from its start on each call and lets the last mail to kEmail win, so a newer
  // code replaces an older one. Without such a mail the result is empty.
  std::string mailed_code() const {
    std::ifstream outbox(data_dir_ / "mail" / "outbox.jsonl");
    std::string code;
    for (std::string line; std::getline(outbox, line);) {
      const auto mail = api::Json::parse(line);
      if (mail.value("to", "") == kEmail) code = mail.value("code", "");
    }
    return code;
  }
  // Bodies come back in the order the core logged them, so index 0 is the first attempt on that
  // route.
  std::vector<api::Json> recorded(const std::string& method, const std::string& path) const {
    std::ifstream file(data_dir_ / "devcore-requests.jsonl");
    std::vector<api::Json> out;
    for (std::string line; std::getline(file, line);) {
      auto call = api::Json::parse(line);
      if (call.value("method", "") == method && call.value("path", "") == path) {
        out.push_back(call["body"]);
      }
    }
    return out;
  }

  // The order of these members matters: data_home_ is built from home_, data_dir_ from data_home_,
  // and the core is destroyed before the directories it works in.
  test_support::FixtureHome home_;
  test_support::ScopedDataHome data_home_{home_.path()};
  std::filesystem::path data_dir_ = data_home_.data_dir();
  std::unique_ptr<test_support::DevCore> core_;
  std::unique_ptr<test_support::TestRuntime> rt_;
  std::unique_ptr<halvane::ui::shell::MainWindow> window_;
};

TEST_F(OnboardingAgainstDevCore, ANewUserSignsUpRegistersAndReachesTheProjects) {
  ASSERT_TRUE(run_until([&] { return title() == "登录"; }));
  click("to-register");
  ASSERT_TRUE(run_until([&] { return title() == "注册新账号"; }));
  // The blanks around the address are deliberate: the recorded body further down holds it without
  // them, so the flow has to trim what was typed.
  type("auth-email", QStringLiteral(" %1 ").arg(kEmail));
  type("auth-password", "abcde");
  click("auth-submit");
  ASSERT_TRUE(run_until([&] { return shows_text("新密码需要 8～128 个字符"); }))
      << "the core refuses a five-character password";
  // The refusal must leave the user on the sign-up form, ready to try again.
  EXPECT_EQ(title(), "注册新账号");
  // Without this the new password would be added to the refused "abcde".
  find<QLineEdit>("auth-password")->clear();
  type("auth-password", test_secrets::kPassword);
  click("auth-submit");
  ASSERT_TRUE(run_until([&] { return title() == "输入验证码"; }));
  type("auth-code", QString::fromStdString(mailed_code()));
  click("auth-submit");
  ASSERT_TRUE(run_until([&] { return title() == "登记这台电脑"; })) << title().toStdString();

  click("dev-register");
  ASSERT_TRUE(run_until([&] { return title() == "完成，可以开始用了"; })) << title().toStdString();
  // Asked of the core directly, to have an expected address that does not come from the widgets.
  const auto device = api::get_device();
  ASSERT_TRUE(device && device->mcp_url);
  auto* box = window_->findChild<halvane::ui::parts::UrlBox*>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->address(), *device->mcp_url);
  EXPECT_FALSE(box->revealed());
  EXPECT_FALSE(shows_text("MCP 地址已更换。请把下面的新地址重新填到网页版 AI 助手里。"))
      << "a first registration replaced no address";
  // Hidden labels are searched too, so the full address may not sit in a replaced step either.
  for (QLabel* label : window_->findChildren<QLabel*>()) {
    EXPECT_FALSE(label->text().contains(QString::fromStdString(*device->mcp_url)))
        << "the address is masked";
  }

  click("enter-app");
  ASSERT_TRUE(run_until([&] { return window_->shell()->page_kind() == PageKind::Projects; }));
  // findChild also returns hidden widgets, so this asks that the flow is destroyed, not merely
  // covered by the page.
  EXPECT_EQ(window_->findChild<QWidget*>("onboard"), nullptr);

  const auto sign_up = recorded("POST", "/v1/auth/register");
  ASSERT_EQ(sign_up.size(), 2u) << "the refused attempt, then the accepted one";
  // The whole body is compared, so an extra field or an untrimmed address would fail. The log
  // holds a placeholder where the password was.
  EXPECT_EQ(sign_up[1].dump(),
            std::string(R"({"email":")") + kEmail + R"(","password":"<redacted>"})");
  const auto verify = recorded("POST", "/v1/auth/verify");
  ASSERT_EQ(verify.size(), 1u);
  EXPECT_EQ(verify[0].dump(), std::string(R"({"email":")") + kEmail + R"(","code":"<redacted>"})");
  // Comparing the whole list also proves that the device was registered exactly once, under the
  // default name.
  EXPECT_EQ(recorded("POST", "/v1/device/register"),
            std::vector<api::Json>{api::Json::parse(R"({"name":"我的电脑"})")});
}

}  // namespace
