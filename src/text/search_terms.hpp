#pragma once

#include <string>
#include <string_view>
#include <vector>

// The list searches of the pages: a query is lower-cased and split at white space into terms,
// and an item matches when its lower-cased text holds every term.
namespace text {

// Full Unicode lower-casing, split at Unicode white space; no terms for a blank query.
std::vector<std::string> search_terms(std::string_view query);

// Every term occurs in the lower-cased `text`; true when there are no terms.
bool matches_terms(const std::vector<std::string>& terms, std::string_view text);

}  // namespace text
