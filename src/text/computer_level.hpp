#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// How far assistants may control this computer's desktop: the integer `level` of /v1/computer.
// Each level includes everything the one before allows.
namespace text {

enum class ComputerControlLevel : std::int64_t { Off = 0, Observe = 1, Operate = 2, Full = 3 };

struct ComputerLevelTexts {
  ComputerControlLevel level;
  std::string_view label;
  std::optional<std::string_view> badge;
  std::string_view description;
  // The first paragraph of the question asked before choosing the level; none asks nothing.
  std::optional<std::string_view> confirm_text;
  // The sentence of the project prompt; none leaves the prompt's computer-use block out.
  std::optional<std::string_view> prompt_summary;
};

// In level order, Off first.
const std::array<ComputerLevelTexts, 4>& computer_levels();

// The texts of a level as the core reports it: above Full reads as Full, below Off as Off.
const ComputerLevelTexts& computer_level_texts(std::int64_t level);

}  // namespace text
