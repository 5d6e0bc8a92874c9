#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "api/mcp.hpp"

// What the last tool-list check of each MCP service found, kept for the whole process so that
// coming back to the page does not check every service again.
namespace halvane::ui::pages::mcp {

namespace tool_state {
// A check of the service is in flight.
struct Checking {
  bool operator==(const Checking&) const = default;
};
// The service answered; an empty list is a service without tools.
struct Tools {
  std::vector<api::ProviderTool> tools;
  bool operator==(const Tools&) const = default;
};
struct Failed {
  std::string message;
  bool operator==(const Failed&) const = default;
};
// The service gives its tools only after an OAuth login.
struct NeedsLogin {
  std::string message;
  bool operator==(const NeedsLogin&) const = default;
};
}  // namespace tool_state

using ToolState = std::variant<tool_state::Checking, tool_state::Tools, tool_state::Failed,
                               tool_state::NeedsLogin>;

// One map per process behind a mutex; entries go only by `remove` (or `clear`).
class ToolListCache {
 public:
  static std::optional<ToolState> get(const std::string& id);
  static void set(const std::string& id, ToolState state);
  static void remove(const std::string& id);
  // Forgets every service, as a new process starts.
  static void clear();
};

}  // namespace halvane::ui::pages::mcp
