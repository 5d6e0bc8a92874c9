#pragma once

#include <filesystem>
#include <string_view>

namespace ipc {

// Delivers one request to the role's command socket. True exactly when the server answered "ok":
// false when nobody listens, the request was refused, or the server did not answer in time.
bool send_command(const std::filesystem::path& data_dir, std::string_view role,
                  std::string_view text);

}  // namespace ipc
