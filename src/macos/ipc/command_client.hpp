#pragma once

#include <chrono>
#include <filesystem>
#include <string_view>

namespace ipc {

inline constexpr std::chrono::seconds kReplyTimeout{5};

// Delivers one request to the role's command socket. True exactly when the server answered "ok":
// false when nobody listens, the request was refused, or the server did not answer within
// `reply_timeout`.
bool send_command(const std::filesystem::path& data_dir, std::string_view role,
                  std::string_view text, std::chrono::seconds reply_timeout = kReplyTimeout);

}  // namespace ipc
