// Feeds arbitrary text to the import of MCP configuration, which users paste or pick from files
// of other clients: a result is entries with unique, well-formed ids and printable names of
// bounded size, or one message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <unordered_set>

#include "base/char_filters.hpp"
#include "base/unicode.hpp"
#include "base/utf8_lossy.hpp"
#include "mcp_import/import_text.hpp"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool is_id_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

bool is_printable(std::string_view name) {
  for (std::size_t pos = 0; pos < name.size();) {
    if (text::is_control_char(text::next_char(name, pos))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto result = mcp_import::parse_import_text(input);
  if (!result) {
    check(!result.error().empty());
    return 0;
  }
  check(!result->empty());
  std::unordered_set<std::string_view> ids;
  for (const auto& entry : *result) {
    check(!entry.id.empty() && entry.id.size() <= 64);
    for (const char c : entry.id) check(is_id_char(c));
    check(ids.insert(entry.id).second);
    check(entry.name.size() <= 128 && text::is_valid_utf8(entry.name) && is_printable(entry.name));
    check(!entry.remote || !entry.error);
  }
  return 0;
}
