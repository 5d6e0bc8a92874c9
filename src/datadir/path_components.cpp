/*
 * Splits paths into steps as plain text, without touching the file system, so that paths can be
 * compared and walked name by name.
 */
#include "datadir/path_components.hpp"

#include <algorithm>
#include <string_view>

namespace datadir {

std::vector<PathComponent> path_components(const std::filesystem::path& path) {
  std::vector<PathComponent> components;
  const std::string& bytes = path.native();
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = std::min(bytes.find('/', at), bytes.size());
    const std::string_view name(bytes.data() + at, end - at);
    at = end + 1;
    if (name.empty() || name == ".") continue;
    // Kept as a step of its own: "/a//./b/.." gives a, b and "..", not just a. Folding it here
    // would hide it from callers that refuse it.
    if (name == "..") {
      components.push_back({true, {}});
    } else {
      components.push_back({false, std::string(name)});
    }
  }
  return components;
}

bool has_parent_step(const std::vector<PathComponent>& components) {
  return std::ranges::any_of(components, [](const PathComponent& c) { return c.parent; });
}

}  // namespace datadir
