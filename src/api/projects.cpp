/*
 * Lists, adds, removes, renames and switches projects, with one request per call and no state kept
 * here. Listing and adding decode the reply into records; the other calls return the core's Json
 * as it came, so a caller that needs the new state has to list again.
 */
#include "api/projects.hpp"

#include "api/request.hpp"

namespace api {

std::expected<ProjectList, ApiError> list_projects() {
  return request_record<ProjectList>("GET", "/v1/projects", std::nullopt, kDefaultReadTimeoutSecs);
}

std::expected<Project, ApiError> add_project(std::string_view path) {
  // The inner braces are a key and value pair, which makes the body an object with one member.
  return request_record<Project>("POST", "/v1/projects", Json{{"path", path}},
                                 kDefaultReadTimeoutSecs);
}

std::expected<Json, ApiError> remove_project(std::string_view id) {
  return request_json("POST", "/v1/projects/remove", Json{{"id", id}}, kDefaultReadTimeoutSecs);
}

std::expected<Json, ApiError> rename_project(std::string_view id, std::string_view name) {
  return request_json("POST", "/v1/projects/rename", Json{{"id", id}, {"name", name}},
                      kDefaultReadTimeoutSecs);
}

std::expected<Json, ApiError> set_project_enabled(std::string_view id, bool enabled) {
  return request_json("POST", "/v1/projects/enabled", Json{{"id", id}, {"enabled", enabled}},
                      kDefaultReadTimeoutSecs);
}

}  // namespace api
