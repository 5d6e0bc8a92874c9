#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace platform {

// A temporary folder that only this user can enter (0700, owned by us, not a link). On macOS the
// system's per-user folder; elsewhere "halvane-<uid>" under $TMPDIR or /tmp, created or checked
// here, so that nothing of ours ever lies open in a shared folder. The error is a readable reason.
std::expected<std::filesystem::path, std::string> user_temp_dir();

}  // namespace platform
