#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "api/decode.hpp"
#include "api/error.hpp"
#include "api/json.hpp"

namespace api {

// A folder that assistants may use.
struct Project {
  std::string id;
  std::string name;
  std::string path;
  bool connected = false;
  bool enabled = false;
  std::int64_t active_jobs = 0;

  static constexpr std::string_view kName = "Project";
  static constexpr auto fields() {
    return std::tuple{
        field("id", &Project::id),           field("name", &Project::name),
        field("path", &Project::path),       field("connected", &Project::connected),
        field("enabled", &Project::enabled), field("active_jobs", &Project::active_jobs)};
  }
  bool operator==(const Project&) const = default;
};

struct ProjectList {
  std::int64_t count = 0;  // as the core counts them
  std::vector<Project> projects;
  bool truncated = false;  // `projects` does not hold the whole list

  static constexpr std::string_view kName = "ProjectList";
  static constexpr auto fields() {
    return std::tuple{field("count", &ProjectList::count),
                      field("projects", &ProjectList::projects),
                      field("truncated", &ProjectList::truncated)};
  }
  bool operator==(const ProjectList&) const = default;
};

// Ids travel in the bodies, unchanged, never in the path.

// GET /v1/projects.
std::expected<ProjectList, ApiError> list_projects();

// POST /v1/projects {"path"}: the full path of the folder the user picked.
std::expected<Project, ApiError> add_project(std::string_view path);

// POST /v1/projects/remove {"id"}.
std::expected<Json, ApiError> remove_project(std::string_view id);

// POST /v1/projects/rename {"id", "name"}.
std::expected<Json, ApiError> rename_project(std::string_view id, std::string_view name);

// POST /v1/projects/enabled {"id", "enabled"}.
std::expected<Json, ApiError> set_project_enabled(std::string_view id, bool enabled);

}  // namespace api
