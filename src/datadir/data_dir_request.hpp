#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace datadir {

using Deadline = std::chrono::steady_clock::time_point;

// At the deadline itself it has already passed.
inline bool deadline_passed(Deadline deadline) {
  return std::chrono::steady_clock::now() >= deadline;
}

// The two default data folders side by side, and their common parent where the coordination
// folder lives.
struct DataDirLayout {
  std::filesystem::path root;
  std::filesystem::path legacy;
  std::filesystem::path new_dir;
};

struct DataDirRequest {
  std::filesystem::path base_dir;
  std::optional<std::string> explicit_home;  // the raw bytes of OSTREL_HOME
  std::optional<DataDirLayout> layout;       // absent when no home folder is known
  Deadline deadline;
};

}  // namespace datadir
