#pragma once

#include <sys/types.h>

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>

#include "datadir/open_file.hpp"
#include "platform/os_error.hpp"

// Files of the data home are opened so that a planted link, FIFO or device can neither redirect
// nor block the app: never through a link, never waiting for a peer, and only regular files.
namespace sys {

// Opens `path` with `flags` plus O_NONBLOCK|O_NOFOLLOW|O_CLOEXEC; anything but a regular file
// is refused.
std::expected<datadir::OpenFile, platform::OsError> open_regular_file(
    const std::filesystem::path& path, int flags, mode_t mode = 0600);

// The same, for a file that the app owns and may remake: something other than a regular file
// in its place (not a folder) is removed and the file created anew. `replaced` tells whether
// that happened, so the caller can report it.
std::expected<datadir::OpenFile, platform::OsError> open_or_replace_regular_file(
    const std::filesystem::path& path, int flags, mode_t mode, bool& replaced);

// The whole content of a regular file of at most `limit` bytes; a larger one is refused.
std::expected<std::string, platform::OsError> read_regular_file(const std::filesystem::path& path,
                                                                std::size_t limit);

}  // namespace sys
