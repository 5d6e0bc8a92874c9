#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

// The host's side of an update: the UI hands over the path of a staged bundle with "install". The
// host trusts nothing in the request.
namespace halvane::host {

struct StagedBundle {
  std::filesystem::path installed;  // the running application's bundle
  std::filesystem::path staged;     // ".Halvane-update.app" beside it
};

// The staged bundle for the path of an "install" request: it must be exactly the staged location
// beside the installed bundle `installed`, and a folder there (links are not followed).
std::expected<StagedBundle, std::string> locate_staged_bundle_beside(
    const std::filesystem::path& installed, std::string_view requested);

// Runs on a thread of its own for each "install" request. A request that is refused is logged
// and shown in a dialog; nothing else changes.
void install_update(std::string_view requested);

}  // namespace halvane::host
