#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

// Staging a downloaded installer: its application is copied out of the mounted image into
// ".Halvane-update.app" beside the installed bundle and checked there. The host checks it again
// with the same verify_staged_bundle before it installs.
namespace update {

// Mounts the image read-only on "mnt" beside it, copies "Halvane.app" out, detaches on every way
// out, and keeps the copy only when its signature, identifier and version are right. The
// installer is removed after a success. The failure is the user's text.
std::expected<std::filesystem::path, std::string> stage_update_bundle(
    const std::filesystem::path& installer, std::string_view offered_version);

// codesign against the release requirement, then the bundle's identifier and version from its
// Info.plist; the version on success.
std::expected<std::string, std::string> verify_staged_bundle(const std::filesystem::path& bundle);

// The bundle's version must be the offered one, byte for byte.
std::expected<void, std::string> check_staged_version(std::string_view offered,
                                                      std::string_view bundle_version);

// identifier "<client identifier>" and certificate root = H"<release root hash>"
std::string code_requirement();

}  // namespace update
