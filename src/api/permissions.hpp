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

// PUT /v1/policy {"allow_commands": allow}: the setting as the core confirms it, or `allow` when
// the reply does not say; a non-bool `allow_commands` is `decode`.
std::expected<bool, ApiError> set_policy(bool allow);

// GET /v1/computer: the reply's `level`, 0 when it holds no integer.
std::expected<std::int64_t, ApiError> get_computer_level();

// PUT /v1/computer {"level": level}: the level as the core confirms it, or `level` when the reply
// does not say; a `level` that is no 64-bit integer is `decode`.
std::expected<std::int64_t, ApiError> set_computer_level(std::int64_t level);

}  // namespace api
