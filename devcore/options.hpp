#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace devcore {

// The command line the host gives the core, plus flags that only tests pass.
struct Options {
  std::filesystem::path data_dir;
  std::uint32_t datadir_budget_ms = 3000;
  // Tests of the supervisor: end at once with this status, or stay up through SIGTERM.
  std::optional<int> exit_with;
  bool ignore_term = false;
  // Produce a stream of tool calls and background jobs, so the UI has live data. Also set by
  // HALVANE_DEVCORE_SIMULATE=1, for a core that the host starts with its own command line.
  bool simulate = false;
};

// A usage error names what is wrong; the core then exits with status 2.
std::expected<Options, std::string> parse_options(const std::vector<std::string>& args);

}  // namespace devcore
