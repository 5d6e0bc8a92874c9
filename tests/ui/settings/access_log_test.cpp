// The access-log card against a scripted core: pages kept with their cursors, one request at a
// time, the known addresses ten a page, the summary, failures and a core without a log.
#include "settings_fixture.hpp"
#include "ui/pages/settings/access_log_card.hpp"
#include "ui/widgets/pager.hpp"

namespace settings_test {
namespace {

using halvane::ui::pages::settings::AccessLogCard;
using test_support::ok_reply;

// Route without its query: the counts below cover requests with any cursor, and the query itself
// is checked through requests().
constexpr const char* kLogRoute = "GET /v1/device/access-log";

// `count` served requests with ids from `first_id` down.
api::Json items(int first_id, int count) {
  api::Json out = api::Json::array();
  // Newest first, as the log is paged: items(100, 20) holds the ids 100 to 81, so 81 is the cursor
  // for the next older page.
  for (int id = first_id; id > first_id - count; --id) {
    out.push_back({{"id", id},
                   {"at", "2023-11-14T22:13:20Z"},
                   {"ip", "203.0.113.7"},
                   {"client", "claude-code"},
                   {"http_method", "POST"},
                   {"rpc_method", "tools/call"},
                   {"tool", "read_file"},
                   {"status", 200},
                   {"denied", nullptr},
                   {"duration_ms", 40}});
  }
  return out;
}

// Addresses end in 0 to count - 1 and their hits run from 1 to count, so no two entries are alike.
api::Json known_ips(int count) {
  api::Json out = api::Json::array();
  for (int i = 0; i < count; ++i) {
    out.push_back({{"ip", "198.51.100." + std::to_string(i)},
                   {"first_seen", "2023-11-01T00:00:00Z"},
                   {"last_seen", "2023-11-14T22:00:00Z"},
                   {"hits", i + 1}});
  }
  return out;
}

// Builds one reply of the log. No `next` is written as a null cursor, and `ips` left out becomes
// an empty array, because a default Json is null. Passing nullptr as the last argument gives a
// reply without the day's totals.
std::string page(const api::Json& list, std::optional<int> next, const api::Json& ips = {},
                 api::Json last_24h = {{"requests", 45}, {"denied", 0}}) {
  return api::Json{{"items", list},
                   {"next_before", next ? api::Json(*next) : api::Json(nullptr)},
                   {"known_ips", ips.is_null() ? api::Json::array() : ips},
                   {"last_24h", std::move(last_24h)},
                   {"retention_days", 30}}
      .dump();
}

// Scripts the pages in the order in which they will be asked for, then clicks through the pagers
// and compares the pager text, the visible rows and the number of requests sent.
class AccessLog : public SettingsFixture {
 protected:
  AccessLogCard* card() const { return section()->access_log(); }
  QString pager_text(const QString& name) const { return find<widgets::Pager>(name)->page_text(); }
  // The words of one summary group.
  QString group_text(const QString& id) const {
    QStringList words;
    for (QLabel* l : find(id)->findChildren<QLabel*>()) words << l->text();
    return words.join(' ');
  }
  int shown_rows(const QString& prefix) const {
    int n = 0;
    for (QWidget* w : page_->findChildren<QWidget*>()) {
      // Visibility is taken relative to the page, so rows count even if the window itself is not
      // on screen. Each match adds one, as a bool converts to 1.
      n += w->objectName().startsWith(prefix) && w->isVisibleTo(page_);
    }
    return n;
  }
};

TEST_F(AccessLog, OlderPagesFollowTheCursorAndStayLoaded) {
  core_.on(kLogRoute, {ok_reply(page(items(100, 20), 81)), ok_reply(page(items(80, 20), 61)),
                       ok_reply(page(api::Json::array(), std::nullopt))});
  open(SettingsTab::Device);
  // The plus sign says that a cursor is known and older pages may exist, so the total is a lower
  // bound.
  EXPECT_EQ(pager_text("log-pager"), "1 / 1+");
  EXPECT_EQ(shown_rows("log-row-"), 20);

  click("log-pager-next");
  // The second click lands while the first request is still waiting and must be dropped; otherwise
  // the same cursor would be asked for twice.
  click("log-pager-next");
  settle();
  EXPECT_EQ(core_.requests().back(), "GET /v1/device/access-log?limit=20&before=81");
  EXPECT_EQ(core_.sent_to(kLogRoute).size(), 2u) << "a double click sends one request";
  EXPECT_EQ(pager_text("log-pager"), "2 / 2+");
  EXPECT_EQ(card()->page(), 1u);

  // Page one is kept in memory, so going back changes the view without a request.
  click("log-pager-prev");
  settle();
  EXPECT_EQ(pager_text("log-pager"), "1 / 2+");
  EXPECT_EQ(core_.sent_to(kLogRoute).size(), 2u) << "back to a loaded page sends nothing";

  click("log-pager-next");
  click("log-pager-next");
  settle();
  // The cursor comes from the second page's reply: 81 led to the ids 80 to 61, and 61 is next.
  EXPECT_EQ(core_.requests().back(), "GET /v1/device/access-log?limit=20&before=61");
  EXPECT_EQ(pager_text("log-pager"), "2 / 2") << "an empty older page: nothing older exists";
  // The empty page is not added. The view stays on index 1, and the plus sign goes because the end
  // is now known.
  EXPECT_EQ(card()->page(), 1u);
}

// Pills of different widths in a window too narrow for the fixed columns: each column starts and
// ends where the header's does in every row.
TEST_F(AccessLog, ColumnsLineUpOverRowsOfDifferentPillsInANarrowWindow) {
  // Three rows with different status pills: 403 with a reason for the refusal, 503, and the plain
  // 200 of the last one.
  api::Json list = items(3, 3);
  list[0]["status"] = 403;
  list[0]["denied"] = "ip_not_allowed";
  list[1]["status"] = 503;
  core_.on(kLogRoute, {ok_reply(page(list, std::nullopt))});
  // Narrowed before the tab opens, so the table is laid out at this width from the start.
  window_.resize(440, 1400);
  open(SettingsTab::Device);
  std::vector<QWidget*> rows;
  for (QWidget* w : page_->findChildren<QWidget*>()) {
    if (w->objectName().startsWith("log-row-")) rows.push_back(w);
  }
  ASSERT_EQ(rows.size(), 3u);
  // The rows sit in a container inside the table, hence two steps up. The header is the first item
  // of the table's layout and goes to the front as the reference.
  QWidget* table = rows.front()->parentWidget()->parentWidget();
  rows.insert(rows.begin(), table->layout()->itemAt(0)->widget());
  const auto columns = [](QWidget* row) {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < row->layout()->count(); ++i) {
      // Compares both edges, since columns could start at the same place and still differ in
      // width.
      const QRect cell = row->layout()->itemAt(i)->geometry();
      out.emplace_back(cell.left(), cell.right());
    }
    return out;
  };
  // The sum is 470, so the check makes sure that the table really is too narrow; in a wide one the
  // columns could line up without being put to the test.
  ASSERT_LT(rows.front()->width(), 110 + 130 + 110 + 4 * 10 + 2 * 40) << "a narrow table";
  for (QWidget* row : rows) EXPECT_EQ(columns(row), columns(rows.front()));
}

TEST_F(AccessLog, AnEmptyOlderPageMeansNothingOlderExists) {
  // The second reply is empty yet still carries a cursor. The empty list has to win, or the pager
  // would go on offering pages that do not exist.
  core_.on(kLogRoute, {ok_reply(page(items(20, 20), 1)), ok_reply(page(api::Json::array(), 1))});
  open(SettingsTab::Device);
  click("log-pager-next");
  settle();
  EXPECT_EQ(core_.requests().back(), "GET /v1/device/access-log?limit=20&before=1");
  EXPECT_EQ(pager_text("log-pager"), "1 / 1");
  EXPECT_EQ(card()->page(), 0u);
  EXPECT_EQ(shown_rows("log-row-"), 20);
  // With the end known, another click on next sends nothing and the count stays at two.
  click("log-pager-next");
  settle();
  EXPECT_EQ(core_.sent_to(kLogRoute).size(), 2u);
}

TEST_F(AccessLog, AnEmptyLogShowsTheHintAndOnePage) {
  // Neither records nor totals: the nullptr replaces the default of 45 requests.
  core_.ok(kLogRoute, page(api::Json::array(), std::nullopt, {}, nullptr));
  open(SettingsTab::Device);
  EXPECT_TRUE(shown_text().contains("还没有访问记录。"));
  EXPECT_EQ(pager_text("log-pager"), "1 / 1");
  EXPECT_TRUE(shown("log-requests"));
  // Missing totals read as zero requests, and the group stays visible.
  EXPECT_EQ(group_text("log-requests"), "近 24 小时 0 次请求");
  EXPECT_FALSE(shown("log-denied")) << "no day's totals: nothing was refused";
  EXPECT_FALSE(shown("known-ips"));
}

TEST_F(AccessLog, TwentyFiveKnownAddressesMakeThreePagesAndARefreshKeepsTheListOpen) {
  // At ten a page, 25 addresses make pages of 10, 10 and 5.
  core_.ok(kLogRoute, page(items(5, 5), std::nullopt, known_ips(25)));
  open(SettingsTab::Device);
  // The list starts closed, and clicking its heading opens or closes it.
  EXPECT_FALSE(shown("ip-pager"));
  click("known-ips");
  settle();
  EXPECT_EQ(pager_text("ip-pager"), "1 / 3");
  EXPECT_EQ(shown_rows("ip-row-"), 10);
  // Two clicks in a row move two pages here, unlike in the log's own pager, because all the
  // addresses came with the first reply and no request is waited for.
  click("ip-pager-next");
  click("ip-pager-next");
  settle();
  EXPECT_EQ(pager_text("ip-pager"), "3 / 3");
  EXPECT_EQ(shown_rows("ip-row-"), 5);

  click("log-refresh");
  settle();
  EXPECT_TRUE(shown("ip-pager")) << "still open";
  // The refresh goes back to the first page of addresses, as the list may have changed, but does
  // not close what the user opened.
  EXPECT_EQ(pager_text("ip-pager"), "1 / 3");
  click("known-ips");
  settle();
  EXPECT_FALSE(shown("ip-pager"));
}

TEST_F(AccessLog, AFailedOlderPageKeepsTheShownOneAndA404HidesTheCard) {
  // The first page loads and the request for the older one fails.
  core_.on(kLogRoute, {ok_reply(page(items(100, 20), 81)),
                       std::unexpected(api::ApiError{"http", "访问记录暂时读不到。", 500})});
  open(SettingsTab::Device);
  click("log-pager-next");
  settle();
  EXPECT_TRUE(shown_text().contains("访问记录暂时读不到。"));
  // The plus sign stays, because a failure says nothing about whether older records exist.
  EXPECT_EQ(pager_text("log-pager"), "1 / 1+");
  EXPECT_EQ(shown_rows("log-row-"), 20);

  core_.on(kLogRoute, {std::unexpected(api::ApiError{"http", "Not Found", 404})});
  // Returning to the device tab loads the log afresh, and this time the core answers that it has
  // none.
  click("settings-tab-0");
  click("settings-tab-1");
  settle();
  EXPECT_FALSE(shown("access-log"));
  // The card for access control loads on its own route, so a missing log does not affect it.
  EXPECT_TRUE(shown("access-control"));
}

}  // namespace
}  // namespace settings_test
