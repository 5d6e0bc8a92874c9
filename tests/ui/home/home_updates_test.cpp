// The home page across updates: rows of the recent calls are kept by id, and a focused control
// outlives the status ticks that rebuild the parts around it.
#include <QPointer>

#include "home_fixture.hpp"
#include "ui/pages/home/home.hpp"
#include "ui/widgets/controls.hpp"

namespace {

using halvane::ui::pages::Home;
using home_test::HomeFixture;
using home_test::status_with;

constexpr std::int64_t kStart = 1'700'000'000'000;

api::CallEvent timed_call(std::uint64_t id, std::string state) {
  api::CallEvent c;
  c.id = id;
  c.rev = id;
  c.ts_ms = kStart + std::int64_t(id) * 1000;
  c.tool = "run_shell";
  c.kind = "shell";
  c.summary = "make " + std::to_string(id);
  c.state = std::move(state);
  return c;
}

class HomeUpdates : public HomeFixture {
 protected:
  void SetUp() override {
    core_.ok("GET /v1/device", R"({"mcp_url":"https://mcp.halvane.dev/d/dev_1/hlv_cap_1/mcp"})");
    core_.ok("GET /v1/policy", R"({"allow_commands":true})");
    home_ = show(new Home(store()));
    settle();
  }

  // A page of the feed in the Store's epoch, newest call first.
  void feed(std::vector<api::CallEvent> events, bool reset) {
    api::CallPage page;
    page.epoch = 1;
    page.rev = events.empty() ? 0 : events.front().rev;
    page.reset = reset;
    page.events = std::move(events);
    store().apply_call_page(std::move(page));
    settle();
  }

  std::map<QString, QWidget*> call_rows() const {
    std::map<QString, QWidget*> rows;
    for (QWidget* w : window_.findChildren<QWidget*>()) {
      if (w->objectName().startsWith("call-c-")) rows[w->objectName()] = w;
    }
    return rows;
  }

  Home* home_ = nullptr;
};

TEST_F(HomeUpdates, ANewCallInsertsOneRowAndTheOthersStayTheSameWidgets) {
  std::vector<api::CallEvent> calls;
  for (std::uint64_t id = 6; id >= 1; --id) calls.push_back(timed_call(id, "ok"));
  calls.front().state = "running";
  feed(calls, true);
  const auto before = call_rows();
  ASSERT_EQ(before.size(), 6u);

  // Call 7 starts and call 6 ends: one row in, the oldest out, one row changed in place.
  api::CallEvent ended = timed_call(6, "ok");
  ended.rev = 8;
  ended.duration_ms = 1200;
  api::CallEvent fresh = timed_call(7, "running");
  fresh.rev = 7;
  feed({ended, fresh}, false);

  const auto after = call_rows();
  ASSERT_EQ(after.size(), 6u);
  EXPECT_FALSE(before.contains("call-c-7"));
  EXPECT_TRUE(after.contains("call-c-7"));
  EXPECT_FALSE(after.contains("call-c-1")) << "six rows at most";
  for (const char* id : {"call-c-2", "call-c-3", "call-c-4", "call-c-5"}) {
    EXPECT_EQ(after.at(id), before.at(id)) << id << " is the same widget";
  }
  QWidget* top = after.at("call-c-7")->parentWidget()->layout()->itemAt(0)->widget();
  EXPECT_EQ(top, after.at("call-c-7")) << "the new call is on top";
}

TEST_F(HomeUpdates, TheCommandSwitchKeepsTheFocusAcrossStatusUpdates) {
  QPointer<widgets::Switch> toggle = find<widgets::Switch>("allow-commands");
  ASSERT_NE(toggle, nullptr);
  toggle->setFocus();
  ASSERT_EQ(window_.focusWidget(), toggle.data());
  for (int i = 0; i < 10; ++i) {
    // Alternating statuses rebuild the card's headline each time.
    store().apply_status(status_with(i % 2 == 0 ? "online" : "paused"));
    settle();
    ASSERT_EQ(find<widgets::Switch>("allow-commands"), toggle.data()) << "update " << i;
    EXPECT_EQ(window_.focusWidget(), toggle.data()) << "update " << i;
  }
  EXPECT_EQ(core_.sent_to("GET /v1/device").size(), 11u) << "each status reads the device again";

  // Switching it on builds the row again; the focus passes to the new switch.
  core_.ok("GET /v1/policy", R"({"allow_commands":false})");
  core_.ok("PUT /v1/policy", R"({"allow_commands":false})");
  home_->set_allow_commands(false);
  settle();
  auto* rebuilt = find<widgets::Switch>("allow-commands");
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_FALSE(rebuilt->on());
  EXPECT_EQ(window_.focusWidget(), rebuilt);
}

}  // namespace
