#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "api/activity.hpp"

// Chinese labels of the machine words in tool calls and background jobs. Comparisons are exact
// and case-sensitive; a word that no row names falls back to the last row of its table.
namespace text {

enum class CallCategory : std::uint8_t { Command = 0, File = 1, Search = 2, Other = 3 };

struct CallKindLabel {
  std::string_view label;
  CallCategory category = CallCategory::Other;
};

CallKindLabel call_kind_label(std::string_view kind);

std::string job_status_label(std::string_view status);

std::string run_purpose_label(std::string_view purpose);

// Display name of an AI client; none when the id is absent.
std::optional<std::string> client_label(const std::optional<std::string>& id);

std::string job_kind_label(const std::optional<std::string>& kind);

std::string job_title(const std::optional<std::string>& summary,
                      const std::optional<std::string>& kind);

// Bookkeeping calls that assistants make on their own; the lists leave them out while they
// succeed or run.
bool is_automatic_call(const api::CallEvent& call);

}  // namespace text
