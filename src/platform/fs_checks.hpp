#pragma once

#include <expected>
#include <optional>
#include <string>

#include "platform/os_error.hpp"

// The access-list, volume and flush facilities that guard the data folders. macOS has its own
// calls for each; on Linux they map to POSIX ACLs, statfs and fsync.
namespace platform {

// Refuses an open file or folder whose access list grants anything beyond its mode bits: on
// macOS any allow entry (deny entries pass), on Linux any named user, named group or mask entry.
std::expected<void, OsError> check_no_allow_acl(int fd);

// What the volume test looks at: whether the volume is local and its file-system type name.
struct VolumeFacts {
  bool local = false;
  std::string type_name;
};

// The refusal for a volume that may not hold a data folder, or nothing when it may.
std::optional<OsError> volume_refusal(const VolumeFacts& facts);

std::expected<VolumeFacts, OsError> volume_facts(int fd);

std::expected<void, OsError> check_local_volume(int fd);

// Flushes the file all the way to the storage device, not only to the drive's cache.
std::expected<void, OsError> full_sync(int fd);

}  // namespace platform
