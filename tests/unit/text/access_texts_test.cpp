// The allow-list as typed, the lifetime choices, the change test of the access-control card, and
// the cells of an access-log row.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "text/access_log_texts.hpp"
#include "text/access_policy.hpp"

namespace {

using Entries = std::vector<std::string>;

TEST(AllowlistLines, SplitsAtEverySeparatorAndKeepsWhatIsLeft) {
  const struct {
    std::string typed;
    Entries entries;
  } rows[] = {
      {"1.2.3.4, 5.6.7.0/24;", {"1.2.3.4", "5.6.7.0/24"}},
      {" 1.2.3.4\n\n5.6.7.8\t9.9.9.9 ", {"1.2.3.4", "5.6.7.8", "9.9.9.9"}},
      // An ideographic space and a no-break space separate too; a multi-byte entry stays whole.
      {"1.2.3.4\u30005.6.7.8\u00a0例子", {"1.2.3.4", "5.6.7.8", "例子"}},
      {"#1.2.3.4;;,1.2.3.4", {"#1.2.3.4", "1.2.3.4"}},  // no comments; duplicates stay
      {"b,a", {"b", "a"}},
      {" ,;\n", {}},
      {"", {}},
  };
  for (const auto& row : rows)
    EXPECT_EQ(text::allowlist_lines(row.typed), row.entries) << row.typed;
}

TEST(AccessPolicyEdits, OnlyOtherEntriesOrAnotherLifetimeCount) {
  api::DevicePolicy loaded{{"1.2.3.4", "5.6.7.0/24"}, 0, std::nullopt};
  EXPECT_FALSE(
      text::policy_edited(loaded, text::allowlist_lines("1.2.3.4;5.6.7.0/24"), std::nullopt))
      << "other separators, and a lifetime of 0 read as permanent";
  // The lists are compared by position, not as sets, so swapping two entries counts as an edit.
  EXPECT_TRUE(text::policy_edited(loaded, {"5.6.7.0/24", "1.2.3.4"}, std::nullopt)) << "order";
  EXPECT_TRUE(text::policy_edited(loaded, {"1.2.3.4"}, std::nullopt));
  // The list is unchanged here; going from permanent to 30 days is enough to count.
  EXPECT_TRUE(text::policy_edited(loaded, loaded.ip_allowlist, 30));
  loaded.capability_ttl_days = 45;
  EXPECT_FALSE(text::policy_edited(loaded, loaded.ip_allowlist, 45));
  // The stored value is now 45 days, so choosing permanent is a real change, unlike the same
  // choice against the stored 0 above.
  EXPECT_TRUE(text::policy_edited(loaded, loaded.ip_allowlist, std::nullopt));
}

TEST(TtlChoices, ALifetimeOutsideTheTableAddsASeventhChoice) {
  using Choice = text::TtlChoice;
  const std::vector<Choice> fixed{{"永久有效", std::nullopt},
                                  {"7 天", 7},
                                  {"30 天", 30},
                                  {"90 天", 90},
                                  {"180 天", 180},
                                  {"1 年", 365}};
  EXPECT_EQ(text::ttl_choices(std::nullopt), fixed);
  // 365 is already in the table, so asking for it must not add a duplicate.
  EXPECT_EQ(text::ttl_choices(365), fixed);
  auto with_45 = fixed;
  // The extra choice goes at the end and is not sorted in between 30 and 90 days.
  with_45.push_back({"45 天", 45});
  EXPECT_EQ(text::ttl_choices(45), with_45);
  // Zero and negative numbers both map to nullopt, the value that the table above labels as
  // permanent.
  EXPECT_EQ(text::lifetime_days(-3), std::nullopt);
  EXPECT_EQ(text::lifetime_days(0), std::nullopt);
}

TEST(PolicySavedText, CountsTheRulesOrSaysSaved) {
  // With no rules the text leaves out the count altogether, so it never claims that only 0 rules
  // are allowed.
  EXPECT_EQ(text::policy_saved_text(0), "已保存访问控制");
  EXPECT_EQ(text::policy_saved_text(2), "已保存：只允许 2 条 IP 规则访问");
}

// Builds a POST entry without tool or RPC method, so access_call has only the HTTP method to show
// until a test fills in more.
api::AccessItem item(std::int64_t status, std::optional<std::string> denied = std::nullopt) {
  api::AccessItem i;
  i.http_method = "POST";
  i.status = status;
  i.denied = std::move(denied);
  return i;
}

TEST(AccessResult, RefusalsByTheirReasonOtherwiseTheStatus) {
  using text::Tone;
  // A refusal reason outranks the status: 200 with "rate_limited" is shown as an error. Without a
  // reason, 399 is still fine, 404 warns with its number and 503 warns in words. A reason without
  // a text of its own, such as "geo_blocked", appears as its raw code.
  const struct {
    api::AccessItem item;
    text::AccessResult shown;
  } rows[] = {
      {item(200), {"200", Tone::Ok}},
      {item(399), {"399", Tone::Ok}},
      {item(404), {"404", Tone::Warn}},
      {item(503), {"电脑离线", Tone::Warn}},
      {item(200, "rate_limited"), {"请求过于频繁", Tone::Err}},
      {item(403, "ip_not_allowed"), {"IP 不在白名单", Tone::Err}},
      {item(403, "expired"), {"地址已过期", Tone::Err}},
      {item(403, "account_banned"), {"账号已停用", Tone::Err}},
      {item(413, "payload_too_large"), {"请求过大", Tone::Err}},
      {item(403, "geo_blocked"), {"geo_blocked", Tone::Err}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(text::access_result(row.item), row.shown) << row.item.status;
  }
}

TEST(AccessCall, ToolThenRpcMethodThenHttpMethod) {
  // One item is filled in step by step and nothing is cleared, so each check shows the newly set
  // field taking over from those already present.
  api::AccessItem i = item(200);
  EXPECT_EQ(text::access_call(i), "POST");
  i.rpc_method = "tools/call";
  EXPECT_EQ(text::access_call(i), "tools/call");
  i.tool = "read_file";
  EXPECT_EQ(text::access_call(i), "read_file");
}

}  // namespace
