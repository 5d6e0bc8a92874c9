#pragma once

#include <cstdint>
#include <string_view>

#include "api/status.hpp"

// The words of the status's `runtime` and of its two services' states (`server_state`,
// `runner_state`), read from the text alone.
namespace api {

Runtime runtime_word(std::string_view runtime);
// The core has not prepared its runtime yet; `Runtime` counts this word as Other.
bool runtime_uninitialized(std::string_view runtime);

enum class ServiceState : std::uint8_t { Starting, Running, Stopped, Backoff, Other };
ServiceState service_state_word(std::string_view state);

}  // namespace api
