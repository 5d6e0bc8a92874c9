/*
 * Works out the budget, arguments, PATH and environment of a core launch without starting
 * anything. The deadline, the current time, the host's PATH and its pid come in as parameters, so
 * these functions read neither the clock nor the environment themselves.
 */
#include "macos/host/core_launch.hpp"

#include <algorithm>
#include <ranges>

namespace halvane::host {
namespace {
constexpr std::string_view kDefaultPath = "/usr/bin:/bin:/usr/sbin:/sbin";
constexpr std::uint64_t kMaxBudgetMs = 60000;

// Folders are the same path when their components are: "/opt/homebrew/bin/" and
// "/opt//homebrew/./bin" both name /opt/homebrew/bin.
std::vector<std::string_view> components(std::string_view folder) {
  std::vector<std::string_view> parts;
  // The root is a part of its own, so "/usr/bin" and "usr/bin" stay different.
  if (folder.starts_with('/')) parts.emplace_back("/");
  for (const auto piece : std::views::split(folder, '/')) {
    const std::string_view part(piece.begin(), piece.end());
    // A leading "." of a relative folder is kept; ".." is not resolved. The parts are views into
    // `folder`.
    if (part.empty() || (part == "." && !parts.empty())) continue;
    parts.push_back(part);
  }
  return parts;
}

bool contains_folder(std::string_view list, std::string_view folder) {
  const auto wanted = components(folder);
  return std::ranges::any_of(std::views::split(list, ':'), [&](const auto& piece) {
    return components(std::string_view(piece.begin(), piece.end())) == wanted;
  });
}
}  // namespace

std::uint64_t first_launch_budget(std::chrono::steady_clock::time_point deadline,
                                  std::chrono::steady_clock::time_point now) {
  // The sign is checked before the cast, as a passed deadline would otherwise wrap to a huge
  // number: -5 becomes 0 and then 1, while 90000 becomes 60000.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
  return std::clamp<std::uint64_t>(left > 0 ? static_cast<std::uint64_t>(left) : 0, 1,
                                   kMaxBudgetMs);
}

std::vector<std::string> core_arguments(const std::filesystem::path& data_dir,
                                        std::uint64_t budget_ms) {
  return {"--data-dir", data_dir.string(),     "--require-datadir-protocol",
          "1",          "--datadir-budget-ms", std::to_string(budget_ms)};
}

std::string completed_path(std::optional<std::string_view> host_path) {
  std::string path(host_path && !host_path->empty() ? *host_path : kDefaultPath);
  for (const std::string_view folder : {"/opt/homebrew/bin", "/usr/local/bin"}) {
    // Appending keeps the host's own folders first in the search. "/usr/local/bin/:/bin" gains
    // ":/opt/homebrew/bin" and nothing more.
    if (!contains_folder(path, folder)) path.append(":").append(folder);
  }
  return path;
}

EnvChanges core_environment(const datadir::DataHome& home, std::string_view completed_path,
                            pid_t host_pid) {
  return {{"PATH", std::string(completed_path)},
          {"HOME", home.home},
          {datadir::kHomeVariable, home.ostrel_home},
          {"OSTREL_PARENT_PID", std::to_string(host_pid)}};
}

}  // namespace halvane::host
