/*
 * Checks the search that filters items by a typed query: the query is cut into lower-cased terms,
 * and an item matches when each term occurs in at least one of its fields.
 */
#include "text/search.hpp"

#include <gtest/gtest.h>

namespace {

using Terms = std::vector<std::string>;

TEST(Search, TermsAreLowerCasedAndSplitAtAnyWhiteSpace) {
  EXPECT_EQ(text::search_terms(""), Terms{});
  EXPECT_EQ(text::search_terms(" \t\u3000 "), Terms{});
  EXPECT_EQ(text::search_terms("  APP   Web "), (Terms{"app", "web"}));
  // An ideographic space and a no-break space separate terms too; É lower-cases beyond ASCII.
  EXPECT_EQ(text::search_terms("ÉCOLE\u3000项目\u00a0x"), (Terms{"école", "项目", "x"}));
}

TEST(Search, EveryTermMustOccurInSomeField) {
  struct Case {
    const char* what;
    const char* name;
    const char* path;
    const char* query;
    bool matches;
  };
  const Case cases[] = {
      {"blank query", "app", "/a", "   ", true},
      {"name and path, either order", "Halvane", "/Users/me/web", "WEB   halv", true},
      {"both in the name, other order", "web-halvane", "/x", "halvane web", true},
      {"second term nowhere", "halvane", "/x", "halvane web", false},
      {"no term across name and path", "ab", "cd", "bc", false},
      {"upper case in the item", "Mixed CASE", "/p", "case", true},
  };
  for (const Case& c : cases) {
    // The fields are searched one by one and not joined. Name "ab" with path "cd" would contain
    // "bc" if joined, yet the row expects no match.
    EXPECT_EQ(text::matches_terms({c.name, c.path}, text::search_terms(c.query)), c.matches)
        << c.what;
  }
}

}  // namespace
