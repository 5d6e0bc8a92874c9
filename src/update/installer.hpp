#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

// The downloaded installer: its file name and the check of its signature.
namespace update {

// "Halvane-<version>-arm64.dmg"; the version must be 1 to 64 ASCII letters, digits, "." or "-".
std::expected<std::string, std::string> installer_file_name(std::string_view version);

// Checks the installer bytes against the feed's `signature` (Base64 of a whole minisign
// signature file) with the built-in key: a pre-hashed signature by that key whose trusted
// comment names this installer ("file:") and this version ("version:"), newer than the running
// one. The failure is the user's text.
std::expected<void, std::string> verify_update_signature(std::string_view data,
                                                         std::string_view signature,
                                                         std::string_view version);

// The same check against `public_key`, the Base64 of a minisign public-key file: an empty or
// unreadable key refuses every installer.
std::expected<void, std::string> verify_update_signature(std::string_view public_key,
                                                         std::string_view data,
                                                         std::string_view signature,
                                                         std::string_view version);

// The first TAB-separated field of a trusted comment that begins with `key` (e.g. "file:"),
// without the key and trimmed; none when no field begins with it.
std::optional<std::string_view> trusted_comment_field(std::string_view comment,
                                                      std::string_view key);

}  // namespace update
