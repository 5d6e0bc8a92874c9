#pragma once

#include <string>
#include <string_view>

namespace ipc {

// A role takes its own lock under its long name and is reached by everyone else under its short
// name; both lead to the same stem, so to the same lock and socket files.
inline constexpr std::string_view kHostLockRole = "Local\\HalvaneRemote.Host";
inline constexpr std::string_view kUiLockRole = "Local\\HalvaneRemote.UI";
inline constexpr std::string_view kHostRole = "host";
inline constexpr std::string_view kUiRole = "ui";

// The file stem of a role: the part after the last ".", lower-cased, reduced to ASCII letters,
// digits, "-" and "_"; "inst" when nothing remains.
std::string role_stem(std::string_view role);

}  // namespace ipc
