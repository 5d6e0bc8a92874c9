#pragma once

#include <expected>

#include "api/error.hpp"
#include "api/json.hpp"

// Switching remote access off and on, and asking the core to prepare or repair its background
// service. Callers use only success or failure; whether access is paused is read from Status.
namespace api {

// POST /v1/remote/pause.
std::expected<Json, ApiError> pause_remote();

// POST /v1/remote/resume.
std::expected<Json, ApiError> resume_remote();

// POST /v1/runtime/ensure: prepare the background service again.
std::expected<Json, ApiError> ensure_runtime();

// POST /v1/runtime/repair; repairing may take long, so the read time-out is 120 s.
std::expected<Json, ApiError> repair_runtime();

}  // namespace api
