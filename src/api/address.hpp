#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string_view>

namespace api {

inline constexpr std::string_view kLocalApiAddressText = "127.0.0.1:7616";
inline constexpr std::uint16_t kLocalApiPort = 7616;

// The core's local API: always 127.0.0.1:7616. Nothing in the environment changes it.
const sockaddr_in& local_api_address();

}  // namespace api
