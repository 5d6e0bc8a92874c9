#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace datadir {

// One step of a path: a name (its bytes as they stand) or "..".
struct PathComponent {
  bool parent = false;
  std::string name;
  bool operator==(const PathComponent&) const = default;
};

// The steps of a path in order; the root and "." are left out.
std::vector<PathComponent> path_components(const std::filesystem::path& path);

bool has_parent_step(const std::vector<PathComponent>& components);

}  // namespace datadir
