/*
 * Checks which texts text::safe_link accepts as https links, returned without surrounding white
 * space, and which it refuses by giving no value.
 */
#include "base/link_check.hpp"

#include <gtest/gtest.h>

namespace {

TEST(SafeLink, AcceptsHttpsLinksAndReturnsThemTrimmed) {
  const std::string longest = "https://a.b/" + std::string(500 - 12, 'x');
  // Also 500 characters, but 12 + 488 * 3 = 1476 bytes, which proves that the limit counts
  // characters.
  const std::string longest_in_chinese = "https://a.b/" + [] {
    std::string path;
    for (int i = 0; i < 500 - 12; ++i) path += "路";
    return path;
  }();
  struct Case {
    std::string text;
    std::string link;
  } cases[] = {
      {"https://halvane.app/", "https://halvane.app/"},
      {" \u3000https://a.b/x@y\t\n", "https://a.b/x@y"},
      {"https://a.b?q=1#frag", "https://a.b?q=1#frag"},
      {longest, longest},
      {longest_in_chinese, longest_in_chinese},
  };
  for (const auto& c : cases) EXPECT_EQ(text::safe_link(c.text), c.link) << c.text;
}

TEST(SafeLink, RefusesEverythingElse) {
  // An @ is refused before the host, though accepted in a path above; localhost fails for want of
  // a dot.
  const char* refused[] = {
      "http://halvane.app/",
      "HTTPS://halvane.app/",
      "javascript:alert(1)",
      "https://halvane.app/a b",
      "https://halvane.app/a\u00A0b",
      "https://halvane.app/\x01",
      "https://halvane.app/\x7F",
      "https://halvane.app/a\u0085b",
      "https://halvane.app/\xC2",  // a cut-off UTF-8 sequence
      "https://user@halvane.app/",
      "https://localhost/",
      "https://",
      "https:///x.y",
      "https://?a.b",
      "",
  };
  for (const char* text : refused) EXPECT_FALSE(text::safe_link(text).has_value()) << text;
  EXPECT_FALSE(text::safe_link("https://a.b/" + std::string(501 - 12, 'x')).has_value());
}

}  // namespace
