/*
 * Cuts a query into lower-cased terms and looks for each in the joined fields. Only the fields are
 * lower-cased when matching, so terms must come from search_terms or be lower-case already.
 */
#include "text/search.hpp"

#include <algorithm>

#include "base/unicode.hpp"

namespace text {

std::vector<std::string> search_terms(std::string_view query) {
  const std::string lowered = lower_case(query);
  const std::string_view rest(lowered);
  std::vector<std::string> terms;
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < rest.size();) {
    const std::size_t at = pos;
    // next_char moves `pos` past the character, so `at` marks where the white space begins; a
    // second space in a row finds `at == start` and adds no empty term.
    if (is_white_space(next_char(rest, pos))) {
      if (at > start) terms.emplace_back(rest.substr(start, at - start));
      start = pos;
    }
  }
  if (rest.size() > start) terms.emplace_back(rest.substr(start));
  return terms;
}

bool matches_terms(std::initializer_list<std::string_view> fields,
                   const std::vector<std::string>& terms) {
  if (terms.empty()) return true;
  std::string joined;
  bool first = true;
  for (const std::string_view field : fields) {
    if (!first) joined += '\n';
    joined += field;
    first = false;
  }
  const std::string haystack = lower_case(joined);
  return std::ranges::all_of(
      terms, [&](const std::string& term) { return haystack.find(term) != std::string::npos; });
}

}  // namespace text
