#pragma once

#include <cstdint>
#include <expected>

#include "api/error.hpp"

// What assistants may do through this computer: run commands at all, and how far they may
// observe and operate the computer itself (levels 0 off to 3, each including the lower ones).
namespace api {

// GET /v1/policy: the reply's `allow_commands`; commands count as allowed unless the core says
// otherwise.
std::expected<bool, ApiError> get_policy();

// PUT /v1/policy {"allow_commands": allow}: the reply's `allow_commands` when it is a bool, else
// `allow`.
std::expected<bool, ApiError> set_policy(bool allow);

// GET /v1/computer: the reply's `level`, 0 when it holds no integer.
std::expected<std::int64_t, ApiError> get_computer_level();

// PUT /v1/computer {"level": level}: the reply's `level` by the rule of get_computer_level, else
// `level` when that finds no integer.
std::expected<std::int64_t, ApiError> set_computer_level(std::int64_t level);

}  // namespace api
