#pragma once

#include <filesystem>

namespace platform {

// The path of the running executable as the system reports it, or the relative name
// "halvane.exe" when it cannot. On Linux the kernel reports it with links resolved.
std::filesystem::path current_exe_path();

}  // namespace platform
