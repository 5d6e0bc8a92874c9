/*
 * Pins down how JSON becomes typed records, and the exact error text when it does not. The small
 * records below describe themselves with a name and a tuple of fields. An object is matched to
 * that tuple by key and an array by position, so the order of the tuple is part of the format and
 * reordering it changes what an array means. Success cases inspect the decoded record, while most
 * error cases go through failure(), which returns the text to compare.
 */
#include "api/decode.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/status.hpp"

namespace api {
namespace {

// Small records with the shapes the rules single out: one text field, a required field, a list
// of records, and each integer kind.
struct Saved {
  std::string revision;
  static constexpr std::string_view kName = "Saved";
  static constexpr auto fields() { return std::tuple{field("revision", &Saved::revision)}; }
};

// A required field turns an absent key or a too short array into an error. With a plain field, as
// in Saved, the member keeps its default instead.
struct LoginLink {
  std::string auth_url;
  static constexpr std::string_view kName = "LoginLink";
  static constexpr auto fields() {
    return std::tuple{required_field("auth_url", &LoginLink::auth_url)};
  }
};

struct Numbers {
  std::uint64_t u = 0;
  std::int64_t i = 0;
  // Shares its C++ type with u, but a bad value is reported as usize here and as u64 there.
  std::uint64_t n = 0;
  double f = 0;
  std::optional<Json> extra;
  static constexpr std::string_view kName = "Numbers";
  static constexpr auto fields() {
    return std::tuple{field("u", &Numbers::u), field("i", &Numbers::i),
                      count_field("n", &Numbers::n), field("f", &Numbers::f),
                      field("extra", &Numbers::extra)};
  }
};

struct Page {
  std::vector<Saved> items;
  std::optional<std::vector<std::string>> tags;
  static constexpr std::string_view kName = "Page";
  static constexpr auto fields() {
    return std::tuple{field("items", &Page::items), field("tags", &Page::tags)};
  }
};

// Returns the error text of a decode that must fail. If the decode succeeds, the expectation
// records that, and the empty string lets the caller's comparison go on without reading an error
// that does not exist.
template <class T>
std::string failure(std::string_view text) {
  auto decoded = decode<T>(Json::parse(text));
  EXPECT_FALSE(decoded.has_value()) << text;
  return decoded ? std::string() : decoded.error().what;
}

TEST(Decode, ObjectByKeySkipsUnknownAndKeepsDefaults) {
  auto status = decode<Status>(Json::parse(R"({"zzz":[1,{"a":null}],"tunnel":"online"})"));
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->tunnel, "online");
  EXPECT_EQ(status->runtime, "");
  EXPECT_FALSE(status->notice.has_value());
  EXPECT_EQ(status->bind, BindStatus{});
  EXPECT_EQ(status->identity, Identity{});

  // Keys are case-sensitive: "Revision" counts as unknown, so it is skipped without an error and
  // revision keeps its default.
  EXPECT_EQ(decode<Saved>(Json::parse(R"({"Revision":"x"})"))->revision, "");
}

TEST(Decode, RepeatedKeyTakesTheLaterValue) {
  auto status =
      decode<Status>(Json::parse(R"({"tunnel":"online","runtime":"ready","tunnel":"paused"})"));
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->tunnel, "paused");
  EXPECT_EQ(decode<Saved>(Json::parse(R"({"revision":"a","revision":"b"})"))->revision, "b");
}

TEST(Decode, ArrayByPosition) {
  auto bind = decode<BindStatus>(Json::parse(R"(["retrying",2,5,30,null])"));
  ASSERT_TRUE(bind.has_value());
  // An array may stop early: five values arrive for six fields, so the last one keeps its default.
  // A seventh value would be refused, as the first failure case shows.
  EXPECT_EQ(*bind, (BindStatus{"retrying", 2, 5, 30, std::nullopt, std::nullopt}));
  EXPECT_EQ(decode<Saved>(Json::parse(R"([])"))->revision, "");
  EXPECT_EQ(decode<Saved>(Json::parse(R"(["r1"])"))->revision, "r1");

  // Nested records may take either form inside a positional array: the bind status and the
  // identity come as arrays here, the notice as an object.
  auto status = decode<Status>(Json::parse(R"(["ready","online",null,true,7,null,true,"running",
      "running",["checking",1,3],{"seq":4,"kind":"address_changed","text":"t","at":9},null,["ok"]])"));
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->bind.state, "checking");
  EXPECT_EQ(status->bind.max_attempts, 3u);
  EXPECT_EQ(status->notice->seq, 4u);
  EXPECT_EQ(status->identity.state, "ok");
  EXPECT_EQ(status->auth_revision, 7u);
}

TEST(Decode, FailureTexts) {
  struct Case {
    std::string_view text;
    std::string expected;
  };
  // Type is judged before range. 4294967296 is 2^32, one past the largest u32, and fails on its
  // value; 1.0 and 1e3 are whole numbers that would fit, yet fail on their type because they are
  // written as floating point.
  const Case bind_cases[] = {
      {R"(["a",1,2,3,"m","k","extra"])", "invalid length 7, expected fewer elements in array"},
      {R"({"state":null})", "invalid type: null, expected a string"},
      {R"({"attempt":4294967296})", "invalid value: integer, expected u32"},
      {R"({"attempt":-1})", "invalid value: integer, expected u32"},
      {R"({"attempt":1.0})", "invalid type: floating point, expected u32"},
      {R"({"attempt":"5"})", "invalid type: string, expected u32"},
      {R"({"next_retry_in_secs":-1})", "invalid value: integer, expected u64"},
      {R"({"next_retry_in_secs":1e3})", "invalid type: floating point, expected u64"},
      {"null", "invalid type: null, expected struct BindStatus"},
      {R"("text")", "invalid type: string, expected struct BindStatus"},
  };
  for (const auto& c : bind_cases) EXPECT_EQ(failure<BindStatus>(c.text), c.expected) << c.text;

  // A nested record that is not optional refuses null, and the error names the inner struct, not
  // Status.
  EXPECT_EQ(failure<Status>(R"({"bind":null})"), "invalid type: null, expected struct BindStatus");
  EXPECT_EQ(failure<Status>(R"({"logged_in":"true"})"), "invalid type: string, expected a boolean");
  EXPECT_EQ(failure<Status>(R"({"auth_revision":3.0})"),
            "invalid type: floating point, expected u64");
  EXPECT_EQ(failure<Status>(R"({"identity":[null]})"), "invalid type: null, expected a string");

  EXPECT_EQ(failure<LoginLink>("{}"), "missing field `auth_url`");
  EXPECT_EQ(failure<LoginLink>("[]"), "invalid length 0, expected struct LoginLink with 1 element");
  // 9223372036854775808 is 2^63, one above the largest signed 64-bit value.
  EXPECT_EQ(failure<Numbers>(R"({"i":9223372036854775808})"),
            "invalid value: integer, expected i64");
  EXPECT_EQ(failure<Numbers>(R"({"n":-2})"), "invalid value: integer, expected usize");
  EXPECT_EQ(failure<Page>(R"({"items":null})"), "invalid type: null, expected a sequence");
  EXPECT_EQ(failure<std::vector<Saved>>(R"({"revision":"x"})"),
            "invalid type: map, expected a sequence");
}

TEST(Decode, OptionalFieldsTakeNullAsNone) {
  auto status = decode<Status>(Json::parse(
      R"({"notice":null,"tunnel_stop":null,"last_message":null,"bind":{"kind":null}})"));
  ASSERT_TRUE(status.has_value());
  EXPECT_FALSE(status->notice.has_value());
  EXPECT_FALSE(status->tunnel_stop.has_value());
  EXPECT_FALSE(status->last_message.has_value());

  auto stop = decode<Status>(Json::parse(R"({"tunnel_stop":{}})"));
  ASSERT_TRUE(stop.has_value());
  // An empty object is a present record with every field at its default, which is not the same as
  // null.
  EXPECT_EQ(stop->tunnel_stop, TunnelStop{});

  auto page = decode<Page>(Json::parse(R"({"tags":null,"items":[]})"));
  ASSERT_TRUE(page.has_value());
  EXPECT_FALSE(page->tags.has_value());
}

TEST(Decode, NumbersWithinRange) {
  // The largest u64 and the smallest i64 are themselves accepted, -0 counts as zero, and an
  // integer will do for the double f.
  auto numbers = decode<Numbers>(Json::parse(
      R"({"u":18446744073709551615,"i":-9223372036854775808,"n":-0,"f":3,"extra":{"b":1,"a":2}})"));
  ASSERT_TRUE(numbers.has_value());
  EXPECT_EQ(numbers->u, UINT64_MAX);
  EXPECT_EQ(numbers->i, INT64_MIN);
  EXPECT_EQ(numbers->n, 0u);
  EXPECT_EQ(numbers->f, 3.0);
  // The raw value keeps its keys in the order they arrived; a sorted map would put "a" first.
  EXPECT_EQ(numbers->extra->dump(), R"({"b":1,"a":2})");
  // Values built in code are signed even when they are not negative.
  auto built = decode<Numbers>(Json{{"u", 5}, {"n", 0}});
  ASSERT_TRUE(built.has_value());
  EXPECT_EQ(built->u, 5u);
  // 2^64 fits no 64-bit integer, so the parser has already stored it as a double. That is why the
  // error speaks of the type and not of the range.
  EXPECT_EQ(failure<Numbers>(R"({"u":18446744073709551616})"),
            "invalid type: floating point, expected u64");
}

TEST(Decode, OneBadElementFailsTheList) {
  // The first item is good, but the 7 in the second one fails the whole page, so no partial list
  // comes back. The error carries the innermost key, revision, not items.
  auto decoded = decode<Page>(Json::parse(R"({"items":[{"revision":"a"},{"revision":7}]})"));
  ASSERT_FALSE(decoded.has_value());
  EXPECT_EQ(decoded.error().what, "invalid type: integer, expected a string");
  EXPECT_EQ(decoded.error().key, "revision");
}

TEST(Decode, ErrorTextNeverCarriesTheValue) {
  auto decoded = decode<Saved>(Json::parse(R"({"revision":{"password":"hunter2"}})"));
  ASSERT_FALSE(decoded.has_value());
  EXPECT_EQ(decoded.error().log_text(), "invalid type: map, expected a string (key `revision`)");
  auto number = decode<BindStatus>(Json::parse(R"({"attempt":987654321987})"));
  // Looking for the leading digits alone also catches a number that was shortened or rounded
  // before it was printed.
  EXPECT_EQ(number.error().log_text().find("987"), std::string::npos);
}

}  // namespace
}  // namespace api
