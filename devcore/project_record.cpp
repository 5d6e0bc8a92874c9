/*
 * Looks up projects in the state document and turns a missing project or folder into an error
 * reply. folder_of goes from the call's id through find to the stored path, while checking the
 * disk is left to refuse_missing_folder.
 */
#include "project_record.hpp"

namespace devcore::projects {

Json& items(Json& document) {
  auto& list = DevState::section(document, "projects")["items"];
  // Anything but an array is replaced, so callers can append at once.
  if (!list.is_array()) list = Json::array();
  return list;
}

const Json& items(const Json& document) {
  static const Json none = Json::array();
  const auto& section = DevState::section(document, "projects");
  const auto found = section.find("items");
  return found != section.end() && found->is_array() ? *found : none;
}

// Returns a copy, which stays valid after the state's read ends.
std::optional<Json> find(const Json& document, std::string_view id) {
  for (const auto& project : items(document)) {
    if (project.value("id", "") == id) return project;
  }
  return std::nullopt;
}

Folder folder_of(const DevState& state, const Call& call) {
  const auto id = call.body_text("id");
  if (!id) return {{}, Reply::invalid_request("缺少项目")};
  const auto project = state.read([&](const Json& document) { return find(document, *id); });
  if (!project) return {{}, not_found()};
  return {project->value("path", ""), std::nullopt};
}

std::optional<Reply> refuse_missing_folder(const std::filesystem::path& folder) {
  std::error_code error;
  // With an error code, a failed check counts as missing instead of throwing.
  if (std::filesystem::is_directory(folder, error)) return std::nullopt;
  return Reply::error(409, "project_folder_missing", "这个项目的文件夹不存在了，请检查后重试。");
}

Reply not_found() {
  return Reply::error(404, "project_not_found", "没有找到这个项目，请刷新后重试。");
}

}  // namespace devcore::projects
