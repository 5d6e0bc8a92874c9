#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace halvane::ui::pages::mcp {

// A chosen configuration file may hold at most this many bytes.
inline constexpr std::uintmax_t kMaxConfigFileBytes = 1'048'576;

// The UTF-8 text of a chosen configuration file, or the message for the user. A larger file is
// refused unread; a failure to read (invalid UTF-8 too) is logged with the system's reason.
std::expected<std::string, std::string> read_config_file(const std::string& path);

}  // namespace halvane::ui::pages::mcp
