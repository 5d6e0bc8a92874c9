/*
 * Checks how a query becomes lower-cased terms and how those terms are then looked for in a text,
 * upper or lower case alike.
 */
#include "text/search_terms.hpp"

#include <gtest/gtest.h>

namespace {

using Terms = std::vector<std::string>;

TEST(SearchTerms, LowerCasedAndSplitAtAnyWhiteSpace) {
  EXPECT_EQ(text::search_terms(""), Terms{});
  EXPECT_EQ(text::search_terms(" \t\u3000 "), Terms{});
  EXPECT_EQ(text::search_terms(" GitHub\t\u3000WORK\n"), (Terms{"github", "work"}));
  EXPECT_EQ(text::search_terms("ÄB"), Terms{"äb"});
}

TEST(SearchTerms, EveryTermMustOccur) {
  const auto terms = text::search_terms("github WORK");
  EXPECT_TRUE(text::matches_terms(terms, "GitHub-Work"));
  EXPECT_TRUE(text::matches_terms(terms, "work\nhttps://GITHUB.example/mcp"));
  EXPECT_FALSE(text::matches_terms(terms, "github"));
  // With no terms there is nothing to fail, so a blank query keeps an item.
  EXPECT_TRUE(text::matches_terms({}, "anything"));
}

}  // namespace
