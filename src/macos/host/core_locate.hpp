#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace halvane::host {

// Where the core executable is: beside this executable, else OSTREL_CORE, else the build output
// of a development checkout holding this executable, else the bare name "halvane-core" for the
// launch to look up on PATH. Never fails.
std::filesystem::path locate_core_exe();
// The same search for an executable at `exe`.
std::filesystem::path locate_core_exe(const std::filesystem::path& exe);

// The program to start for `core`: a bare name is looked up in the absolute folders of `path`
// and is none when found nowhere (spawning the bare name would run the one in the current
// folder); anything else is returned unchanged.
std::optional<std::filesystem::path> resolve_core_program(const std::filesystem::path& core,
                                                          std::string_view path);

}  // namespace halvane::host
