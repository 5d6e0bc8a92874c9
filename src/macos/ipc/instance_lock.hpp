#pragma once

#include <filesystem>
#include <string_view>

// One instance of each role per data home: an exclusive flock on run/<stem>.lock, held until the
// process ends.
namespace ipc {

enum class LockOutcome { taken, held_elsewhere, failed };

// Takes the role's lock for this process. A failure has been reported to the user by
// fatal_start_alert.
LockOutcome take_instance_lock(const std::filesystem::path& data_dir, std::string_view role);

// True when this process now holds the role's lock: take_instance_lock gave `taken`.
bool acquire_instance_lock(const std::filesystem::path& data_dir, std::string_view role);

// Whether another process holds the role's lock right now. Creates nothing.
bool instance_lock_held(const std::filesystem::path& data_dir, std::string_view role);

// Gives up every lock this process holds, so that a new instance can start while this one is
// still showing its crash dialog.
void release_instance_locks();

// Logs, prints and shows that the run folder or a lock could not be made. Does not end the process.
void fatal_start_alert(std::string_view detail);

}  // namespace ipc
