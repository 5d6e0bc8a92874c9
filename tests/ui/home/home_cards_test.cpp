/*
 * Takes a made-up store state through the page's model functions into real cards and checks texts,
 * row counts, clicks and painted pixels. busy_state() is the common starting point, and tests that
 * need a variation change their own copy. A model is a snapshot, so such changes have to come
 * before the card is built or be followed by another show_model. The cards act through HomeLinks
 * alone, and the fixture's links write down what was asked for instead of opening anything.
 */
#include "ui/pages/home/home_cards.hpp"

#include <QLabel>

#include "home_fixture.hpp"
#include "support/painted.hpp"
#include "ui/pages/home/home_lists.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/elided_label.hpp"

namespace {

using namespace halvane::ui::pages;
using halvane::ui::state::StoreState;
using home_test::HomeFixture;

constexpr std::int64_t kNow = 1'700'000'000'000;

api::Status online() {
  api::Status s;
  s.runtime = "ready";
  s.tunnel = "online";
  s.logged_in = true;
  s.device_registered = true;
  return s;
}

// Each id is one second older than the one before, so events pushed in rising id order are newest
// first.
api::CallEvent project_call(std::uint64_t id, std::string state,
                            std::optional<std::string> project) {
  api::CallEvent c;
  c.id = id;
  c.ts_ms = kNow - std::int64_t(id) * 1000;
  c.tool = "run_shell";
  c.kind = "shell";
  c.summary = "make " + std::to_string(id);
  c.state = std::move(state);
  c.project = std::move(project);
  return c;
}

// The category alone sets it apart from an ordinary successful call of project p1.
api::CallEvent automatic(std::uint64_t id) {
  api::CallEvent c = project_call(id, "ok", "p1");
  c.category = "card_auto";
  return c;
}

api::ActivityJob job(int n, std::string status) {
  api::ActivityJob j;
  j.job_id = "job-" + std::to_string(n);
  j.status = std::move(status);
  j.project = "p1";
  j.kind = "build";
  // Jobs keep their times in seconds, calls in milliseconds, hence the division. 300 seconds
  // before kNow is five minutes.
  j.created_at = double(kNow) / 1000 - 300;
  return j;
}

// Registered and online: 7 visible calls (1 running, 1 failed) and an automatic one, 12 jobs of
// which 2 run, 3 projects.
StoreState busy_state() {
  StoreState s;
  s.status = online();
  s.now_ms = kNow;
  s.activity_loaded = true;
  // Set by hand: the count is a field of the state, not worked out from the events, so a test that
  // changes the running call must change both.
  s.running_calls = 1;
  s.events = {project_call(1, "running", "p1"), automatic(2), project_call(3, "error", "p1")};
  for (std::uint64_t id = 4; id <= 8; ++id) s.events.push_back(project_call(id, "ok", "p1"));
  // An unset job list means still loading. It has to exist before the loop can push into it.
  s.jobs.emplace();
  for (int n = 0; n < 12; ++n) s.jobs->push_back(job(n, n < 2 ? "running" : "completed"));
  s.projects =
      std::vector<api::Project>{{"p1", "app", "/a"}, {"p2", "web", "/w"}, {"p3", "x", "/x"}};
  return s;
}

class HomeCards : public HomeFixture {
 protected:
  // A missing label gives a text that names it, so the comparison fails readably instead of
  // crashing.
  QString text_of(const QString& id) const {
    auto* label = find<QLabel>(id);
    return label ? label->text() : QString("<missing %1>").arg(id);
  }
  // Looks through the whole window, so a prefix must not be shared with names inside the rows:
  // "call-c-" counts rows, "call-chip" counts chips.
  int count_prefix(const QString& prefix) const {
    int n = 0;
    for (QWidget* w : window_.findChildren<QWidget*>()) n += w->objectName().startsWith(prefix);
    return n;
  }
  // The widget must exist, since it is used without a check. Elided labels give their full text,
  // whatever the width.
  QStringList labels_in(const QString& id) const {
    QStringList out;
    for (QLabel* label : find(id)->findChildren<QLabel*>()) {
      auto* elided = qobject_cast<widgets::ElidedLabel*>(label);
      out << (elided ? elided->full_text() : label->text());
    }
    return out;
  }

  QLabel* label_with(const QString& text) const {
    for (QLabel* label : window_.findChildren<QLabel*>()) {
      if (label->text() == text) return label;
    }
    return nullptr;
  }
  // Brings widgets with different parents into the window's coordinates, so that their edges can
  // be compared.
  QRect in_window(const QWidget* w) const { return {w->mapTo(&window_, QPoint()), w->size()}; }

  QWidget* counters(const StoreState& s) {
    auto* counters = new Counters(links_);
    counters->show_model(counters_model(s));
    return show(counters);
  }
  QWidget* calls_card(const StoreState& s) {
    auto* card = new RecentCallsCard(links_);
    card->show_model(recent_calls_model(s));
    return show(card);
  }
  QWidget* jobs_card(const StoreState& s) {
    auto* card = new RecentJobsCard(links_);
    card->show_model(recent_jobs_model(s));
    return show(card);
  }

  std::vector<QString> opened_;
  // Each link appends a word to opened_, so the vector shows both what was clicked and in which
  // order. open_job appends the job's id itself.
  HomeLinks links_{
      .open_calls = [this] { opened_.push_back("calls"); },
      .open_jobs = [this] { opened_.push_back("jobs"); },
      .open_job = [this](std::string id) { opened_.push_back(QString::fromStdString(id)); },
      .open_projects = [this] { opened_.push_back("projects"); },
      .open_account = [this] { opened_.push_back("account"); },
      .retry = [this] { opened_.push_back("retry"); },
      .copy_address = [this] { opened_.push_back("copy"); },
      .ack_address = [this] { opened_.push_back("ack"); }};
};

TEST_F(HomeCards, CountersAndListsOfABusyComputer) {
  const StoreState s = busy_state();
  counters(s);
  calls_card(s);
  jobs_card(s);
  // There are eight events, and the automatic one doesn't count. The card below lists six of these
  // seven.
  EXPECT_EQ(text_of("stat-calls-value"), "7");
  EXPECT_EQ(text_of("stat-calls-sub"), "1 个正在执行");
  // Only the running jobs are counted, 2 of 12, although the list shows five jobs of either kind.
  EXPECT_EQ(text_of("stat-jobs-value"), "2");
  EXPECT_EQ(text_of("stat-projects-value"), "3");
  EXPECT_EQ(find("stat-calls")->accessibleName(), "7 · 1 个正在执行");
  EXPECT_EQ(count_prefix("call-c-"), 6);
  EXPECT_EQ(find("call-c-2"), nullptr) << "automatic calls are neither listed nor counted";
  EXPECT_EQ(count_prefix("home-job-"), 5);
  EXPECT_EQ(count_prefix("call-chip"), 0) << "all calls in one project";

  click("stat-jobs");
  click("call-c-3");
  click("home-job-job-4");
  click("stat-projects");
  // Clicking a call opens the list of calls without saying which one; a job passes its own id on.
  EXPECT_EQ(opened_, (std::vector<QString>{"jobs", "calls", "job-4", "projects"}));
}

TEST_F(HomeCards, CountersBeforeAnythingIsKnown) {
  StoreState s;
  // With nothing running, the line under the counter turns to the failed calls.
  s.running_calls = 0;
  s.events = {project_call(1, "error", std::nullopt)};
  counters(s);
  // Until the activity has loaded the total stays a dash, although the one event at hand already
  // gives the failure count. The job counter shows 0 rather than a dash.
  EXPECT_EQ(text_of("stat-calls-value"), "—");
  EXPECT_EQ(text_of("stat-calls-sub"), "其中 1 次失败");
  EXPECT_EQ(text_of("stat-jobs-value"), "0");
  EXPECT_EQ(text_of("stat-projects-value"), "—");
  EXPECT_EQ(text_of("stat-projects-sub"), "AI 助手可以使用的文件夹");
}

TEST_F(HomeCards, ChipsAppearOnceCallsNameTwoProjects) {
  StoreState s = busy_state();
  // Beyond the six shown, yet it switches chips on for every row with a project.
  s.events.push_back(project_call(20, "ok", "p2"));
  s.events[0].project.reset();
  calls_card(s);
  // The rows are calls 1 and 3 to 7. Call 1 has just lost its project, so five of the six have
  // something to put on a chip.
  EXPECT_EQ(count_prefix("call-chip"), 5);
  EXPECT_EQ(find("call-c-1")->findChild<QWidget*>("call-chip"), nullptr);
  EXPECT_TRUE(labels_in("call-c-3").contains("app")) << "the project's name";
}

TEST_F(HomeCards, JobRows) {
  StoreState s = busy_state();
  (*s.jobs)[0].summary = "cargo test";
  (*s.jobs)[1].started_at = double(kNow) / 1000 - 7200;
  (*s.jobs)[3].project.clear();
  // The card lists jobs 0 to 4, so every job changed above has a row.
  jobs_card(s);
  EXPECT_TRUE(labels_in("home-job-job-2").contains("p1 · build"))
      << "the job's own project, though the project list names p1 \"app\"";
  EXPECT_TRUE(labels_in("home-job-job-3").contains("build")) << "no project, no separator";
  auto* titled = find("home-job-job-0")->findChild<widgets::ElidedLabel*>("job-title");
  EXPECT_EQ(titled->full_text(), "cargo test");
  // A summary is set in another typeface than the fallback title of a job without one.
  EXPECT_NE(titled->font().family(),
            find("home-job-job-2")->findChild<QLabel*>("job-title")->font().family());
  EXPECT_EQ(find("home-job-job-2")->findChild<QLabel*>("job-title")->property("ink").toString(),
            "text_muted");
  // started_at is 7,200 seconds back, and it goes before created_at, which would have given five
  // minutes.
  EXPECT_TRUE(labels_in("home-job-job-1").join('|').contains("2 小时前"));
  EXPECT_TRUE(labels_in("home-job-job-2").join('|').contains("5 分钟前")) << "created_at stands in";
}

TEST_F(HomeCards, CredentialsInCallAndJobTitlesAreMasked) {
  StoreState s = busy_state();
  const std::string secret = "curl -H 'Authorization: Bearer abc123secret' https://x";
  s.events[0].summary = secret;
  (*s.jobs)[0].summary = secret;
  calls_card(s);
  jobs_card(s);
  for (const QString row : {"call-c-1", "home-job-job-0"}) {
    const QString shown = labels_in(row).join('|');
    // Both checks are needed: the first shows that the title is there in masked form, the second
    // that no label of the row still has the secret.
    EXPECT_TRUE(shown.contains("(已隐藏)")) << row.toStdString() << ": " << shown.toStdString();
    EXPECT_FALSE(shown.contains("abc123secret")) << row.toStdString();
  }
}

// Rows are clipped to the card's rounded box: the last row's stripe stays out of its corner, and
// the 16 px below the card stay clear.
TEST_F(HomeCards, RowsStayInsideTheRoundedCard) {
  QWidget* card = calls_card(busy_state());
  const QImage image = test_support::painted_alone(*card);
  // The lowest pixel row of the card itself, just above the 16 px that stay clear.
  const int last_row = image.height() - 16 - 1;
  EXPECT_EQ(qAlpha(image.pixel(0, last_row)), 0);
  EXPECT_EQ(qAlpha(image.pixel(1, last_row - 1)), 0);
  // The same column further up is painted. Without this the two checks above would also pass for a
  // card that draws no stripe at all.
  EXPECT_NE(qAlpha(image.pixel(1, last_row - 20)), 0) << "the stripe above the corner";
  for (int y = last_row + 1; y < image.height(); ++y) {
    EXPECT_TRUE(test_support::row_is_clear(image, y)) << "row " << y << " of " << image.height();
  }
}

TEST_F(HomeCards, EmptyAndLoadingLists) {
  StoreState s;
  auto* calls = new RecentCallsCard(links_);
  auto* jobs = new RecentJobsCard(links_);
  // The same two cards get one model after another, so this also tests that an update removes what
  // the previous model had put there.
  const auto show_state = [&](const StoreState& state) {
    calls->show_model(recent_calls_model(state));
    jobs->show_model(recent_jobs_model(state));
  };
  show_state(s);
  show(calls);
  show(jobs);
  EXPECT_EQ(labels_in("home-calls").count("加载中…"), 1);
  EXPECT_EQ(labels_in("home-jobs").count("加载中…"), 1);
  s.activity_loaded = true;
  // A loaded list with nothing but an automatic call counts as empty, not as loading.
  s.events = {automatic(1)};
  s.jobs.emplace();
  show_state(s);
  EXPECT_TRUE(labels_in("home-calls").contains("还没有调用"));
  EXPECT_FALSE(labels_in("home-calls").contains("加载中…"));
  EXPECT_TRUE(labels_in("home-jobs").contains("暂时没有后台任务"));

  const StoreState busy = busy_state();
  show_state(busy);
  EXPECT_EQ(count_prefix("call-c-"), 6);
  EXPECT_FALSE(labels_in("home-calls").contains("还没有调用"));
  // Back from the busy state to the empty one: the six call rows and five job rows must go.
  show_state(s);
  EXPECT_EQ(count_prefix("call-c-"), 0) << "rows of calls that are gone go with them";
  EXPECT_EQ(count_prefix("home-job-"), 0);
}

TEST_F(HomeCards, AStoppedTunnelWhileCheckingOffersOnlyARetryNow) {
  // Starts from a healthy status, so the tunnel and the bind state are all that differs from the
  // one that gives no callout below.
  api::Status s = online();
  s.tunnel = "stopped";
  s.bind.state = "checking";
  show(render_connection_callout(connection_callout_model(s), links_));
  auto* retry = find<widgets::Button>("stopped-retry");
  ASSERT_NE(retry, nullptr);
  EXPECT_EQ(retry->el().label(), "立即重试");
  EXPECT_EQ(find("stopped-account"), nullptr);
  click(retry);
  EXPECT_EQ(opened_, (std::vector<QString>{"retry"}));
  EXPECT_EQ(connection_callout_model(online()), std::nullopt);
  // An unknown status gives no callout either, so nothing is reported before the first status
  // arrives.
  EXPECT_EQ(connection_callout_model(std::nullopt), std::nullopt);
}

TEST_F(HomeCards, AddressNoticeUntilAcknowledged) {
  StoreState s = busy_state();
  s.status->notice = api::Notice{1, "address_changed", "MCP 地址已更换", 0};
  show(render_address_callout(address_callout_model(s), links_));
  // The buttons sit at the callout's right end, beside its text.
  const QLabel* text = label_with(QString::fromStdString(*address_callout_model(s)));
  // The label is found by the model's own text; its position is needed next, so the test stops
  // here if it is missing.
  ASSERT_NE(text, nullptr);
  const int text_right = in_window(text).right();
  for (const char* id : {"addr-copy", "addr-ack"}) {
    EXPECT_GT(in_window(find(id)).left(), text_right) << id;
  }
  click("addr-copy");
  click("addr-ack");
  EXPECT_EQ(opened_, (std::vector<QString>{"copy", "ack"}));
  // Clicking the button only called the link. The notice goes away once the store has this flag,
  // which the test sets itself.
  s.address_notice_dismissed = true;
  EXPECT_EQ(address_callout_model(s), std::nullopt);
  s.address_notice_dismissed = false;
  // With the flag off again, a notice of another kind still gives no callout: the kind decides as
  // well.
  s.status->notice->kind = "re_registered";
  EXPECT_EQ(address_callout_model(s), std::nullopt);
}

}  // namespace
