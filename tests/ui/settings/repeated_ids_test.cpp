// The device tab's lists from a core whose rows repeat their ids or leave them out: every row is
// shown, and rendering them again, reordered, keeps every widget alive.
#include "settings_fixture.hpp"
#include "ui/parts/device_list.hpp"

namespace settings_test {
namespace {

using halvane::ui::parts::DeviceList;
using test_support::ok_reply;

// Log entries without ids; `times` repeat.
api::Json entries(const std::vector<std::string>& times) {
  api::Json out = api::Json::array();
  for (const std::string& at : times) {
    out.push_back({{"at", at},
                   {"ip", "203.0.113.7"},
                   {"http_method", "POST"},
                   {"tool", "read_file"},
                   {"status", 200}});
  }
  return out;
}

// Both lists go out just as given. Doubled addresses stay doubled and an empty one is sent as "",
// not left out as an empty device id is.
std::string log_reply(const std::vector<std::string>& times, const std::vector<std::string>& ips) {
  api::Json known = api::Json::array();
  for (const std::string& ip : ips) {
    known.push_back({{"ip", ip},
                     {"first_seen", "2023-11-01T00:00:00Z"},
                     {"last_seen", "2023-11-14T22:00:00Z"},
                     {"hits", 1}});
  }
  return api::Json{{"items", entries(times)}, {"known_ips", known}, {"retention_days", 30}}.dump();
}

// Computers named by `names`, with the ids `ids` (an empty one is left out).
std::string devices_reply(const std::vector<std::pair<std::string, std::string>>& devices) {
  api::Json out = api::Json::array();
  for (const auto& [id, name] : devices) {
    api::Json d = {{"name", name}, {"created_at", "2023-11-01T00:00:00Z"}};
    if (!id.empty()) d["id"] = id;
    out.push_back(d);
  }
  return out.dump();
}

class RepeatedIds : public SettingsFixture {
 protected:
  // Adds one for each widget whose name starts with `prefix` and which nothing below the page
  // hides; the bool counts as 0 or 1. A page must be open.
  int shown_named(const QString& prefix) const {
    int n = 0;
    for (QWidget* w : page_->findChildren<QWidget*>()) {
      n += w->objectName().startsWith(prefix) && w->isVisibleTo(page_);
    }
    return n;
  }
  // Counts dev-0, dev-1 and so on up to the first number that is missing or hidden. A result of 4
  // therefore means dev-0 to dev-3 are shown and dev-4 is not.
  int shown_devices() const {
    int n = 0;
    while (shown(QStringLiteral("dev-%1").arg(n))) ++n;
    return n;
  }
};

TEST_F(RepeatedIds, TheLogTheKnownAddressesAndTheDevicesShowEveryRowRenderAfterRender) {
  const std::string t1 = "2023-11-14T22:13:20Z", t2 = "2023-11-14T22:10:00Z";
  // The opening gets the first reply, with 4 entries and 3 addresses; the refresh gets the second,
  // with 5 and 4. Equal rows change places between them, so neither time nor address can tell rows
  // apart.
  core_.on("GET /v1/device/access-log",
           {ok_reply(log_reply({t1, t1, t2, t1}, {"198.51.100.1", "198.51.100.1", ""})),
            ok_reply(log_reply({t2, t1, t2, t1, t1}, {"", "198.51.100.1", "", "198.51.100.1"}))});
  // First two computers share "d" and two have no id. The second reply reorders them, drops 丙 and
  // adds 戊 without an id and 己 as a third "d", which makes five.
  core_.on(
      "GET /v1/devices",
      {ok_reply(devices_reply({{"d", "甲"}, {"d", "乙"}, {"", "丙"}, {"", "丁"}})),
       ok_reply(devices_reply({{"", "丁"}, {"d", "乙"}, {"", "戊"}, {"d", "甲"}, {"d", "己"}}))});
  open(SettingsTab::Device);
  click("known-ips");
  settle();
  EXPECT_EQ(shown_named("log-row-"), 4);
  EXPECT_EQ(shown_named("ip-row-"), 3);
  EXPECT_EQ(shown_devices(), 4);

  // The tick renders the same rows again.
  apply_status(test_support::settled_status());
  settle();
  EXPECT_EQ(shown_named("log-row-"), 4);
  EXPECT_EQ(shown_devices(), 4);

  click("log-refresh");
  // The log's refresh button does not stand in for the device list, so the list is told to reload
  // itself before one settle() answers both.
  page_->findChild<DeviceList*>()->reload();
  settle();
  EXPECT_EQ(shown_named("log-row-"), 5);
  EXPECT_EQ(shown_named("ip-row-"), 4);
  EXPECT_EQ(shown_devices(), 5);
  // The count alone would also pass if a row kept an old name or showed one computer twice, so
  // each name of the second reply is looked for.
  for (const char* name : {"丁", "乙", "戊", "甲", "己"}) {
    EXPECT_TRUE(shown_text().contains(QString::fromUtf8(name))) << name;
  }
}

}  // namespace
}  // namespace settings_test
