// Skills on the real file system: a project's own .agents/skills folder, and the global skill
// folders whose list the core keeps. Installing without a folder uses the first global one, or
// creates the default folder ~/Halvane/Skills.
#include <cstdlib>

#include "project_record.hpp"
#include "routes.hpp"
#include "skill_folder.hpp"

namespace {

namespace fs = std::filesystem;
using devcore::Call;
using devcore::DevState;
using devcore::Json;
using devcore::Reply;
namespace skills = devcore::skills;

fs::path project_skills_dir(const fs::path& project) { return project / ".agents" / "skills"; }

Json roots_of(const Json& document) {
  const auto& section = DevState::section(document, "skills");
  // contains() has to come first: on a const Json, operator[] must not be used with a missing key.
  // A missing or malformed list counts as empty.
  return section.contains("roots") && section["roots"].is_array() ? section["roots"]
                                                                  : Json::array();
}

fs::path default_root(const fs::path& data_dir) {
  const char* home = std::getenv("HOME");
  // An empty HOME is treated like an unset one, as it would otherwise give the relative path
  // "Halvane/Skills".
  if (home == nullptr || *home == '\0') return data_dir / "skills";
  return fs::path(home) / "Halvane" / "Skills";
}

// Starts out as a failure, and only the last branch sets `ok`. Each root carries its own problem,
// so one bad folder does not spoil the listing of the others.
Json root_record(const std::string& path) {
  Json root{{"path", path},
            {"ok", false},
            {"problem", nullptr},
            {"truncated", false},
            {"skills", Json::array()}};
  std::error_code error;
  // The order decides the message: a relative path must not be looked up from the working
  // directory, and existence is tested before the kind so that a missing folder is not reported as
  // a plain file.
  if (!fs::path(path).is_absolute()) {
    root["problem"] = "不是完整路径";
  } else if (!fs::exists(path, error)) {
    root["problem"] = "文件夹不存在";
  } else if (!fs::is_directory(path, error)) {
    root["problem"] = "这不是文件夹";
  } else {
    auto listing = skills::list(path);
    root["ok"] = true;
    root["truncated"] = listing.truncated;
    root["skills"] = std::move(listing.skills);
  }
  return root;
}

// The list of usable skills as assistants receive it when they connect.
std::string agent_hint(const Json& roots) {
  std::string hint;
  for (const auto& root : roots) {
    for (const auto& skill : root["skills"]) {
      // Skills with a problem or a conflict are left out of the hint, though they remain in the
      // listing. Roots that failed hold an empty `skills` array and add nothing.
      if (!skill["problem"].is_null() || skill["conflict"].get<bool>()) continue;
      hint += "- " + skill["name"].get<std::string>();
      // A skill without a description gets no colon: "- name（/root/package/SKILL.md）".
      if (skill["description"].is_string()) hint += "：" + skill["description"].get<std::string>();
      hint += "（" +
              (fs::path(root["path"].get<std::string>()) / skill["package"].get<std::string>() /
               "SKILL.md")
                  .string() +
              "）\n";
    }
  }
  // With no usable skill the result stays empty, so the heading does not appear alone.
  return hint.empty() ? hint : "这台电脑上可用的 Skill（需要时先读取对应的 SKILL.md）：\n" + hint;
}

Json global_skills(const DevState& state) {
  Json roots = Json::array();
  // Only the paths are read from the state; the folders are walked after that read has returned.
  for (const auto& path : state.read(roots_of))
    roots.push_back(root_record(path.get<std::string>()));
  // Has to be built before `roots` is moved into the reply.
  auto hint = agent_hint(roots);
  return {{"roots", std::move(roots)}, {"agent_hint", std::move(hint)}};
}

bool is_root(const DevState& state, const std::string& path) {
  const auto roots = state.read(roots_of);
  // Compares the exact text, and set_roots stores paths as given: with "/a/b" in the list, "/a/b/"
  // is not found.
  return std::find(roots.begin(), roots.end(), Json(path)) != roots.end();
}

Reply refused(const std::string& why) { return Reply::error(409, "skill_refused", why); }

// Shared by project and global skills. The caller has to settle that `dir` may be used, as only
// the name and description are checked here.
Reply create_in(const fs::path& dir, const Call& call) {
  const auto name = call.body_text("name");
  const auto description = call.body_text("description");
  if (!name || !description) return Reply::invalid_request("缺少名称或说明");
  auto written = skills::write_skill(dir, *name, skills::new_skill_text(*name, *description));
  if (!written) return refused(written.error());
  return Reply::ok({{"name", *name}, {"path", written->string()}});
}

Reply set_roots(DevState& state, const Call& call) {
  const auto& given = call.body_member("roots");
  if (!given.is_array()) {
    return Reply::invalid_request("roots 必须是文件夹路径的列表");
  }
  // Collected separately and stored after the loop, so one bad entry leaves the old list
  // untouched. An empty list is accepted and clears the roots.
  Json roots = Json::array();
  for (const auto& root : given) {
    if (!root.is_string() || !fs::path(root.get<std::string>()).is_absolute()) {
      return Reply::error(400, "invalid_folder", "Skill 文件夹必须是完整路径。");
    }
    // Keeps the first of equal paths: "/a", "/b", "/a" becomes "/a", "/b". The order counts, since
    // `install` falls back to the first root. The folders need not exist; root_record reports
    // missing ones.
    if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
  }
  state.update([&](Json& document) { DevState::section(document, "skills")["roots"] = roots; });
  return Reply::ok({{"ok", true}, {"roots", roots}});
}

// A root named in the request must already be listed and is not created here. Without one, the
// first listed root is used, or the default folder if the list is empty.
Reply install(DevState& state, const fs::path& data_dir, const Call& call) {
  const auto name = call.body_text("name");
  const auto content = call.body_text("content");
  const auto given_root = call.body_text("root");
  if (!name || !content) return Reply::invalid_request("缺少名称或内容");
  std::string root;
  bool created_root = false;
  if (given_root) {
    root = *given_root;
    if (!is_root(state, root))
      return Reply::error(404, "root_not_found", "没有这个 Skill 文件夹。");
  } else {
    const auto roots = state.read(roots_of);
    root = roots.empty() ? default_root(data_dir).string() : roots[0].get<std::string>();
    std::error_code error;
    // True only if a directory was really made, so the reply reports false for a folder that was
    // already there.
    created_root = fs::create_directories(root, error);
    // Listing the default folder lets later calls of create, open and list find it. This happens
    // before the skill is written, so the root stays listed even if write_skill refuses.
    if (roots.empty()) {
      state.update([&](Json& document) {
        DevState::section(document, "skills")["roots"] = Json::array({root});
      });
    }
  }
  auto written = skills::write_skill(root, *name, *content);
  if (!written) return refused(written.error());
  return Reply::ok({{"name", *name},
                    {"path", written->string()},
                    {"root", root},
                    {"created_root", created_root}});
}

}  // namespace

DEVCORE_ROUTES(skills) {
  auto& state = routes.state;
  routes.post("/v1/projects/skills/list", [&state](const Call& call) {
    const auto folder = devcore::projects::folder_of(state, call);
    // `folder.path` is meant for use only after this check; the error is a finished reply. The
    // other project handlers follow the same order.
    if (folder.error) return *folder.error;
    const auto dir = project_skills_dir(folder.path);
    // Unlike create and open, a missing folder is not refused here; `exists` in the reply tells
    // the client about it.
    auto listing = skills::list(dir);
    return Reply::ok({{"dir", dir.string()},
                      {"exists", listing.exists},
                      {"truncated", listing.truncated},
                      {"skills", std::move(listing.skills)}});
  });
  routes.post("/v1/projects/skills/create", [&state](const Call& call) {
    const auto folder = devcore::projects::folder_of(state, call);
    if (folder.error) return *folder.error;
    if (auto missing = devcore::projects::refuse_missing_folder(folder.path)) return *missing;
    return create_in(project_skills_dir(folder.path), call);
  });
  routes.post("/v1/projects/skills/open", [&state](const Call& call) {
    const auto folder = devcore::projects::folder_of(state, call);
    if (folder.error) return *folder.error;
    // create_directories below makes missing parents too, so without this check a deleted project
    // folder would come back with nothing but an empty skills folder in it.
    if (auto missing = devcore::projects::refuse_missing_folder(folder.path)) return *missing;
    const auto dir = project_skills_dir(folder.path);
    std::error_code error;
    fs::create_directories(dir, error);
    // The core only logs the request and returns the path; it starts no file manager.
    devcore::dev_log("open folder " + dir.string());
    return Reply::ok({{"ok", true}, {"path", dir.string()}});
  });

  routes.get("/v1/skills/list", [&state](const Call&) { return Reply::ok(global_skills(state)); });
  routes.put("/v1/skills/roots", [&state](const Call& call) { return set_roots(state, call); });
  routes.post("/v1/skills/create", [&state](const Call& call) {
    const auto root = call.body_text("root");
    // A missing root and an unlisted one get the same 404. This check keeps create_in to the
    // folders the user has listed.
    if (!root || !is_root(state, *root)) {
      return Reply::error(404, "root_not_found", "没有这个 Skill 文件夹。");
    }
    return create_in(*root, call);
  });
  // `data_dir` is copied into the handler, whereas `state` is held by reference and must outlive
  // it.
  routes.post("/v1/skills/install", [&state, data_dir = routes.data_dir](const Call& call) {
    return install(state, data_dir, call);
  });
  routes.post("/v1/skills/open", [&state](const Call& call) {
    const auto root = call.body_text("root");
    if (!root || !is_root(state, *root)) {
      return Reply::error(404, "root_not_found", "没有这个 Skill 文件夹。");
    }
    devcore::dev_log("open folder " + *root);
    return Reply::ok({{"ok", true}, {"path", *root}});
  });
}
