// The project folders that assistants may use: listed, added from a real folder of this
// computer, renamed, switched on and off and removed (the folder itself is never touched).
#include <system_error>

#include "activity_record.hpp"
#include "project_record.hpp"
#include "routes.hpp"

namespace {

using devcore::Call;
using devcore::DevState;
using devcore::Json;
using devcore::Reply;
namespace projects = devcore::projects;

// The error_code overload does not throw: a path that is missing or cannot be examined simply
// counts as no folder.
bool is_folder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

// `connected` and `active_jobs` are worked out afresh for each reply and are not stored. A
// disabled project reads as not connected even while its folder exists, and the disk is then not
// touched. A record without `enabled` counts as enabled.
Json reply_record(const Json& document, const Json& project) {
  const auto id = project.value("id", "");
  const auto path = project.value("path", "");
  const bool enabled = project.value("enabled", true);
  return {{"id", id},           {"name", project.value("name", "")},
          {"path", path},       {"connected", enabled && is_folder(path)},
          {"enabled", enabled}, {"active_jobs", devcore::activity::live_jobs_of(document, id)}};
}

Json project_list(const Json& document) {
  Json list = Json::array();
  for (const auto& project : projects::items(document)) {
    list.push_back(reply_record(document, project));
  }
  // Braced initialisers run left to right, so the size is taken before the list is moved away.
  // With the two entries swapped the count would be 0.
  return {{"count", list.size()}, {"projects", std::move(list)}, {"truncated", false}};
}

// The folder as stored: absolute, without "." or ".." and without a trailing separator.
std::optional<std::filesystem::path> folder_path(const std::string& text) {
  const std::filesystem::path path(text);
  // Must come before canonical(), which would resolve a relative path against the core's own
  // working directory.
  if (!path.is_absolute()) return std::nullopt;
  std::error_code error;
  // Also resolves symbolic links and fails on a missing path. "/a/b/../c" and "/a/c" both end up
  // as "/a/c", which lets add_project find duplicates by plain string comparison.
  auto canonical = std::filesystem::canonical(path, error);
  if (error || !std::filesystem::is_directory(canonical, error)) return std::nullopt;
  return canonical;
}

Reply add_project(DevState& state, const Call& call) {
  const auto text = call.body_text("path");
  if (!text) return Reply::invalid_request("缺少文件夹路径");
  const auto path = folder_path(*text);
  if (!path) return Reply::error(400, "invalid_folder", "这个文件夹不存在，或者不是完整路径。");
  // The duplicate check, the numbering and the append share one update, so they work on the same
  // document.
  return state.update([&](Json& document) {
    for (const auto& project : projects::items(document)) {
      if (project.value("path", "") == path->string()) {
        return Reply::error(409, "project_exists", "这个文件夹已经添加过了。");
      }
    }
    auto& section = DevState::section(document, "projects");
    // `next_id` holds the last number handed out: the first project becomes p1. Removing a project
    // does not lower it, so after p1 and p2, with p2 removed, the next one is p3 and an old id
    // cannot point to a new folder.
    const auto number = section.value("next_id", std::uint64_t{0}) + 1;
    section["next_id"] = number;
    // Taken only now: adding a key to the section may move the list.
    auto& list = projects::items(document);
    // The file system root "/" has no filename part, so its whole path serves as the name.
    const auto name = path->has_filename() ? path->filename().string() : path->string();
    Json project{{"id", "p" + std::to_string(number)},
                 {"name", name},
                 {"path", path->string()},
                 {"enabled", true}};
    list.push_back(project);
    return Reply::ok(reply_record(document, project));
  });
}

// Runs `change` on the stored project named by the body's `id`.
template <class Change>
Reply change_project(DevState& state, const Call& call, Change change) {
  const auto id = call.body_text("id");
  if (!id) return Reply::invalid_request("缺少项目");
  return state.update([&](Json& document) {
    auto& list = projects::items(document);
    for (auto it = list.begin(); it != list.end(); ++it) {
      // Returns at once because `change` may erase the element, after which `it` must not be
      // advanced. The list is passed along for that case.
      if (it->value("id", "") == *id) return change(list, it);
    }
    return projects::not_found();
  });
}

}  // namespace

DEVCORE_ROUTES(projects) {
  auto& state = routes.state;
  routes.get("/v1/projects", [&state](const Call&) { return Reply::ok(state.read(project_list)); });
  routes.post("/v1/projects", [&state](const Call& call) { return add_project(state, call); });

  routes.post("/v1/projects/remove", [&state](const Call& call) {
    return change_project(state, call, [](Json& list, Json::iterator it) {
      list.erase(it);
      return Reply::done();
    });
  });
  routes.post("/v1/projects/rename", [&state](const Call& call) {
    const auto name = call.body_text("name");
    if (!name) return Reply::invalid_request("缺少项目名称");
    // Rejects names made of blanks alone. Other names are stored as sent, with leading and
    // trailing blanks kept.
    if (name->find_first_not_of(" \t\r\n") == std::string::npos) {
      return Reply::error(400, "invalid_name", "项目名称不能为空。");
    }
    return change_project(state, call, [&](Json&, Json::iterator it) {
      (*it)["name"] = *name;
      return Reply::done();
    });
  });
  routes.post("/v1/projects/enabled", [&state](const Call& call) {
    const auto enabled = call.body_bool("enabled");
    if (!enabled) return Reply::invalid_request("enabled 必须是 true 或 false");
    return change_project(state, call, [&](Json&, Json::iterator it) {
      (*it)["enabled"] = *enabled;
      return Reply::ok({{"ok", true}, {"enabled", *enabled}});
    });
  });
}
