#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

// Where a role's lock and command socket live, all under the data home's run/ folder.
namespace ipc {

// Socket paths longer than this move to the private temporary folder, so that they still fit a
// socket address.
inline constexpr std::size_t kMaxRunSocketPath = 100;

// The data home made absolute against the current folder, without resolving links or "..".
std::expected<std::filesystem::path, std::string> data_dir_absolute(
    const std::filesystem::path& data_dir);

// Creates <data home>/run when missing and sets it 0700, also when it existed.
std::expected<std::filesystem::path, std::string> ensure_run_dir(
    const std::filesystem::path& data_dir);

std::expected<std::filesystem::path, std::string> instance_lock_path(
    const std::filesystem::path& data_dir, std::string_view role);

// run/<stem>.sock, or <private temp>/hv-<hash of the data home>-<stem>.sock when that is too long.
std::expected<std::filesystem::path, std::string> command_socket_path(
    const std::filesystem::path& data_dir, std::string_view role);

// FNV-1a 64 of the bytes, as 16 lower-case hexadecimal digits.
std::string fnv1a64_hex(std::string_view bytes);

}  // namespace ipc
