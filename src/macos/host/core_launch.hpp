#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datadir/data_home.hpp"

// The command line and environment the core is launched with.
namespace halvane::host {

// Every launch after the first gives the core this much time for data-directory coordination.
inline constexpr std::uint64_t kLaterLaunchBudgetMs = 3000;

// The first launch's budget: what is left until the data home's deadline, in whole
// milliseconds, at least 1 and at most 60000.
std::uint64_t first_launch_budget(std::chrono::steady_clock::time_point deadline,
                                  std::chrono::steady_clock::time_point now);

// The arguments after the program name; the data folder goes as stored, not made absolute.
std::vector<std::string> core_arguments(const std::filesystem::path& data_dir,
                                        std::uint64_t budget_ms);

// The host's PATH (or the system default when unset or empty) with /opt/homebrew/bin and then
// /usr/local/bin appended, each only when no folder of the list is the same path already.
std::string completed_path(std::optional<std::string_view> host_path);

// Changes to the host's environment for the core: a value sets, nothing removes.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;
EnvChanges core_environment(const datadir::DataHome& home, std::string_view completed_path,
                            pid_t host_pid);

}  // namespace halvane::host
