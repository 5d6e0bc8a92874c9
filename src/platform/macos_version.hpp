#pragma once

#include <optional>
#include <string>

namespace platform {

// The running macOS release ("14.6.1"); none when it cannot be read, and always none elsewhere
// unless a test has set one.
std::optional<std::string> macos_version();

// Tests play a given macOS release (none: back to the system's answer).
void set_macos_version_for_tests(std::optional<std::string> version);

}  // namespace platform
