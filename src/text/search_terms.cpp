/*
 * Collects a query's terms character by character, then tests each as a substring, in any order:
 * "b a" matches "Abc". matches_terms expects terms already in lower case.
 */
#include "text/search_terms.hpp"

#include <algorithm>

#include "base/unicode.hpp"

namespace text {

std::vector<std::string> search_terms(std::string_view query) {
  const std::string lower = lower_case(query);
  std::vector<std::string> terms;
  std::string term;
  for (std::size_t pos = 0; pos < lower.size();) {
    const std::size_t start = pos;
    if (is_white_space(next_char(lower, pos))) {
      if (!term.empty()) terms.push_back(std::move(term));
      // A moved-from string has unspecified content, so it is cleared before the next term.
      term.clear();
    } else {
      // Copies all bytes of the character, which may be several.
      term.append(lower, start, pos - start);
    }
  }
  if (!term.empty()) terms.push_back(std::move(term));
  return terms;
}

bool matches_terms(const std::vector<std::string>& terms, std::string_view text) {
  if (terms.empty()) return true;
  const std::string lower = lower_case(text);
  return std::ranges::all_of(
      terms, [&](const std::string& term) { return lower.find(term) != std::string::npos; });
}

}  // namespace text
