#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "dev_state.hpp"
#include "routes.hpp"

// The "projects" section of the state: {"next_id": n, "items": [{id, name, path, enabled}]}.
// The folders themselves stay where the user keeps them.
namespace devcore::projects {

Json& items(Json& document);
const Json& items(const Json& document);

// The stored project with this id.
std::optional<Json> find(const Json& document, std::string_view id);

// The project's folder for the call's body member `id`, or the error reply to give.
struct Folder {
  std::filesystem::path path;
  std::optional<Reply> error;
};
Folder folder_of(const DevState& state, const Call& call);

Reply not_found();

// Writing into a project whose folder went away would create the folder anew; refuse instead.
std::optional<Reply> refuse_missing_folder(const std::filesystem::path& folder);

}  // namespace devcore::projects
