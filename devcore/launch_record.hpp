#pragma once

#include <filesystem>

namespace devcore {

// Appends how this process was started (pid, argument vector, environment) as one JSON line to
// devcore-launches.jsonl in the data folder, so tests can check what the host launched. A folder
// that cannot take it is skipped silently.
void record_launch(const std::filesystem::path& data_dir, int argc, char** argv);

}  // namespace devcore
