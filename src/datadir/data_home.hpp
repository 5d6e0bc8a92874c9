#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace datadir {

// The data home resolved once per process before anything else runs.
struct DataHome {
  std::filesystem::path data_dir;
  std::optional<std::string> home;                 // HOME when resolution completed
  std::optional<std::string> ostrel_home;          // OSTREL_HOME when resolution completed
  std::chrono::steady_clock::time_point deadline;  // end of the coordination budget
};

}  // namespace datadir
