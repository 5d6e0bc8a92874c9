#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace update {

// Asks the host to install the staged bundle ("install" and the path on the second line).
// Blocking for seconds at worst; anything but "ok" is the user's text.
std::expected<void, std::string> request_update_install(const std::filesystem::path& staged);

}  // namespace update
