#pragma once

#include <filesystem>
#include <string_view>

namespace halvane::host {

// Where the core executable is: beside this executable, else OSTREL_CORE, else the build output
// of a development checkout holding this executable, else the bare name "halvane-core" for the
// launch to look up on PATH. Never fails.
std::filesystem::path locate_core_exe();
// The same search for an executable at `exe`.
std::filesystem::path locate_core_exe(const std::filesystem::path& exe);

// The program to start for `core`: a bare name is looked up in the absolute folders of `path`
// (a relative folder would depend on the current folder); anything else, or a name found
// nowhere, is returned unchanged.
std::filesystem::path resolve_core_program(const std::filesystem::path& core,
                                           std::string_view path);

}  // namespace halvane::host
