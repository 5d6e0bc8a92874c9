/*
 * Finds one string entry in an XML property list by text search, without parsing the XML, and then
 * decodes its entities.
 */
#include "plist_text.hpp"

#include <fstream>
#include <regex>
#include <sstream>
#include <string_view>
#include <utility>

namespace stand_in {
namespace {
std::string unescaped(std::string text) {
  // "&amp;" must come last: "&amp;lt;" then decodes to "&lt;" and not on to "<".
  static const std::pair<std::string_view, std::string_view> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : kEntities) {
    for (auto at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
      text.replace(at, entity.size(), plain);
    }
  }
  return text;
}
}  // namespace

std::optional<std::string> plist_string(const std::filesystem::path& plist,
                                        const std::string& key) {
  std::ifstream in(plist);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  const std::string content = text.str();
  const std::string opening = "<key>" + key + "</key>";
  const auto at = content.find(opening);
  if (at == std::string::npos) return std::nullopt;
  // The search starts right behind the key, and the anchor lets only white space come before
  // <string>, so a key with another kind of value gives none. An empty <string></string> gives an
  // empty text.
  static const std::regex kString(R"(^\s*<string>([^<]*)</string>)");
  std::smatch value;
  if (!std::regex_search(content.cbegin() + static_cast<std::ptrdiff_t>(at + opening.size()),
                         content.cend(), value, kString)) {
    return std::nullopt;
  }
  return unescaped(value[1].str());
}

}  // namespace stand_in
