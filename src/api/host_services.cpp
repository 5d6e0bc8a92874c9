#include "api/host_services.hpp"

#include <cstdlib>
#include <iostream>

namespace api::host {

std::filesystem::path data_dir() {
  const char* home = std::getenv("OSTREL_HOME");
  return home ? std::filesystem::path(home) : std::filesystem::path();
}

void log(std::string_view message) { std::cerr << message << '\n'; }

std::string error_message(std::uint16_t, std::string_view, std::string_view message) {
  return std::string(message);
}

}  // namespace api::host
