#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace autostart {

// Runs the service manager's tool with exactly these two arguments and gives its standard output
// (empty without `capture`), or nothing when it could not start, failed, or ran past 2 s and was
// killed; each of those is logged.
std::optional<std::string> run_launchctl(std::string_view first, std::string_view second,
                                         bool capture);

// "gui/<real uid>": the user's job domain.
std::string launchctl_user_domain();

}  // namespace autostart
