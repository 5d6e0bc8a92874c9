/*
 * Decides by bytes alone, with no locale involved, which environment-variable and header names a
 * configuration may carry. Both public checks refuse an empty name.
 */
#include "mcp_import/field_names.hpp"

#include <algorithm>
#include <string>

namespace mcp_import {
namespace {

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return out;
}

}  // namespace

bool is_valid_field_name(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  if (!ascii_letter(name.front()) && name.front() != '_') return false;
  if (!std::ranges::all_of(name,
                           [](char c) { return ascii_letter(c) || ascii_digit(c) || c == '_'; }))
    return false;
  // Upper-casing first makes the comparison ignore letter case: "Lumaport_Key" becomes
  // "LUMAPORT_KEY" and is refused by its prefix, while "AUTHORIZATION" is refused only as a whole
  // name, so "AUTHORIZATION_URL" passes.
  const std::string upper = ascii_upper(name);
  return !upper.starts_with("LUMAPORT_") && upper != "AUTHORIZATION";
}

bool is_valid_header_name(std::string_view name) {
  constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
  return !name.empty() && std::ranges::all_of(name, [&](char c) {
    return ascii_letter(c) || ascii_digit(c) || kSymbols.find(c) != std::string_view::npos;
  });
}

}  // namespace mcp_import
