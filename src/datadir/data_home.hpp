#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace datadir {

// The environment variable that names a data home of the user's choosing; the host hands it on
// to the core.
inline constexpr const char* kHomeVariable = "OSTREL_HOME";

// The data home resolved once per process before anything else runs.
struct DataHome {
  std::filesystem::path data_dir;
  std::optional<std::string> home;                 // HOME when resolution completed
  std::optional<std::string> ostrel_home;          // OSTREL_HOME when resolution completed
  std::chrono::steady_clock::time_point deadline;  // end of the coordination budget
};

}  // namespace datadir
