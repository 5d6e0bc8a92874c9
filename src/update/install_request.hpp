#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>

namespace update {

// The host checks the staged bundle's seal again before it answers, which takes a while for a
// large bundle.
inline constexpr std::chrono::seconds kInstallReplyTimeout{120};

// Asks the host to install the staged bundle ("install" and the path on the second line). Blocks
// until the host has checked the bundle, two minutes at most; anything but "ok" is the user's
// text.
std::expected<void, std::string> request_update_install(const std::filesystem::path& staged);

}  // namespace update
