#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace api::host {

// The sentence shown for an error reply of the core.
std::string error_message(std::uint16_t status, std::string_view code, std::string_view message);

}  // namespace api::host
