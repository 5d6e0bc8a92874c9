#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// The list searches of the pages: the query, lower-cased, split at white space into terms; an
// item matches when every term occurs somewhere in its lower-cased fields.
namespace text {

// The query's terms, lower-cased; none for a blank query.
std::vector<std::string> search_terms(std::string_view query);

// Whether every term occurs in one of the fields. The fields are joined by a line feed, so a term
// never matches across the end of one field and the start of the next. No terms match everything.
bool matches_terms(std::initializer_list<std::string_view> fields,
                   const std::vector<std::string>& terms);

}  // namespace text
