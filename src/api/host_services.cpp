/*
 * Shows the core's message as it came, ignoring status and code.
 */
#include "api/host_services.hpp"

namespace api::host {

std::string error_message(std::uint16_t, std::string_view, std::string_view message) {
  return std::string(message);
}

}  // namespace api::host
