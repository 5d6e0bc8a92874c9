// The memory files: the global preferences in the data folder, and per project the shared
// .agents/MEMORY.md and this computer's .agents/MEMORY.local.md in the project folder. A save
// names the revision it started from; when the file changed since, the save is refused with a
// conflict that asks the user to reload, and the newer content stays.
#include <fstream>
#include <sstream>

#include "data_folder.hpp"
#include "project_record.hpp"
#include "routes.hpp"

namespace {

namespace fs = std::filesystem;
using devcore::Call;
using devcore::DevState;
using devcore::Json;
using devcore::Reply;

// Counts bytes, not characters: a Chinese character takes three in UTF-8, so such text reaches the
// limit at about a third as many characters. The error message in save() repeats this number and
// must change with it.
constexpr std::uint64_t kMaxBytes = 64 * 1024;

// Starting texts that memory_info hands to the client. Its keys are the target names that save()
// accepts.
const Json kTemplates{{"project", "# 项目记忆\n\n## 约定\n\n- \n\n## 常用命令\n\n- \n"},
                      {"local", "# 这台电脑上的记忆\n\n## 本机环境\n\n- \n"},
                      {"global", "# 我的偏好\n\n- 回答用中文\n- \n"}};

// A 64-bit FNV-1a hash of the bytes, where unsigned overflow wraps as the algorithm expects. It
// depends on content alone, so a file rewritten with the same text keeps its revision. Empty
// content still gives an "r" value, which differs from the "" of a missing file.
std::string revision_of(std::string_view content) {
  std::uint64_t hash = 14695981039346656037ull;
  // unsigned char keeps bytes from 0x80 up from being sign-extended, which would change the hash.
  for (unsigned char c : content) hash = (hash ^ c) * 1099511628211ull;
  std::ostringstream text;
  text << 'r' << std::hex << hash;
  return text.str();
}

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx. "记忆" is six
// bytes, four of them continuations, so the result is 2.
std::uint64_t char_count(std::string_view content) {
  return std::count_if(content.begin(), content.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

// Three outcomes: missing (exists false), present but unreadable (exists true with an error), and
// read (exists true with content, which may be empty).
struct FileText {
  bool exists = false;
  std::string content;
  std::optional<std::string> error;
};

FileText read_file(const fs::path& path) {
  std::error_code error;
  if (!fs::exists(path, error)) return {};
  if (!fs::is_regular_file(path, error)) return {true, {}, "这不是普通文件"};
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // Tests the input stream, which has failed if the file did not open. Copying an empty file marks
  // only `text` as failed, so an empty file still counts as read.
  if (!in) return {true, {}, "无法读取这个文件"};
  return {true, text.str(), std::nullopt};
}

Json mem_file(const fs::path& path) {
  const auto file = read_file(path);
  std::error_code error;
  const auto modified = fs::last_write_time(path, error);
  // Stays null when the time cannot be read, as for a missing file.
  Json modified_ms = nullptr;
  if (!error) {
    modified_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::file_clock::to_sys(modified).time_since_epoch())
                      .count();
  }
  // The revision is "" when there is no file, so the first save of a new file has to send "" as
  // its base.
  return {{"path", path.string()},
          {"exists", file.exists},
          {"revision", file.exists && !file.error ? revision_of(file.content) : ""},
          {"chars", char_count(file.content)},
          {"bytes", file.content.size()},
          {"modified_ms", modified_ms},
          {"content", file.content},
          {"error", file.error ? Json(*file.error) : Json(nullptr)}};
}

fs::path global_file(const fs::path& data_dir) { return data_dir / "memory" / "MEMORY.md"; }
fs::path shared_file(const fs::path& project) { return project / ".agents" / "MEMORY.md"; }
fs::path local_file(const fs::path& project) { return project / ".agents" / "MEMORY.local.md"; }

// The project folder for the body's `project` (null: none), or the error reply to give.
struct ProjectRef {
  // At most one of the two is set. With both empty the request named no project, which is valid
  // and leaves the global file.
  std::optional<fs::path> folder;
  std::optional<Reply> error;
};

// Callers must look at `error` first, since an empty folder alone does not tell a refused project
// from none.
ProjectRef project_of(const DevState& state, const Call& call) {
  const auto& id = call.body_member("project");
  if (id.is_null()) return {};
  if (!id.is_string()) return {std::nullopt, Reply::invalid_request("project 必须是文本或 null")};
  const auto project = state.read([&](const Json& document) {
    return devcore::projects::find(document, id.get<std::string>());
  });
  if (!project) return {std::nullopt, devcore::projects::not_found()};
  return {fs::path(project->value("path", "")), std::nullopt};
}

Json settings(const Json& document) {
  const auto& memory = DevState::section(document, "memory");
  // Both settings count as on until the user has stored a value.
  return {{"enabled", memory.value("enabled", true)},
          {"auto_inject", memory.value("auto_inject", true)}};
}

Reply memory_info(const DevState& state, const fs::path& data_dir, const Call& call) {
  const auto project = project_of(state, call);
  if (project.error) return *project.error;
  auto info = state.read(settings);
  info["max_bytes"] = kMaxBytes;
  info["templates"] = kTemplates;
  info["global"] = mem_file(global_file(data_dir));
  // Without a project the shared and local entries are null, which differs from the object with
  // "exists" false given for a project that has no such file yet.
  info["shared"] = project.folder ? mem_file(shared_file(*project.folder)) : Json(nullptr);
  info["local"] = project.folder ? mem_file(local_file(*project.folder)) : Json(nullptr);
  return Reply::ok(std::move(info));
}

std::expected<void, std::string> replace_file(const fs::path& path, std::string_view content) {
  std::error_code error;
  // Saving empty text removes the file instead of leaving an empty one, which is why save() then
  // answers with the revision "".
  if (content.empty()) {
    fs::remove(path, error);
    return {};
  }
  // The .agents or memory folder does not exist before the first save.
  fs::create_directories(path.parent_path(), error);
  if (auto written = devcore::write_private_file(path, content); !written) {
    return std::unexpected(written.error());
  }
  // Memory files are ordinary documents of the project, readable like its other files.
  fs::permissions(path, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add,
                  error);
  return {};
}

// Everything that can be checked without the file comes first: members, project, target and size.
// The revision comes last because it has to be compared and acted on under one lock.
Reply save(DevState& state, const fs::path& data_dir, const Call& call) {
  const auto target = call.body_text("target");
  const auto content = call.body_text("content");
  const auto base = call.body_text("base_revision");
  if (!target || !content || !base) return Reply::invalid_request("缺少保存位置、内容或版本");
  const auto project = project_of(state, call);
  if (project.error) return *project.error;
  if (project.folder) {
    // Without this, create_directories in replace_file would build the path of a project folder
    // that is gone and put the file there.
    if (auto missing = devcore::projects::refuse_missing_folder(*project.folder)) return *missing;
  }
  fs::path path;
  // The global file can be saved with or without a project. "project" and "local" need one, and
  // without it they end in the same refusal as an unknown target.
  if (*target == "global") {
    path = global_file(data_dir);
  } else if ((*target == "project" || *target == "local") && project.folder) {
    path = *target == "project" ? shared_file(*project.folder) : local_file(*project.folder);
  } else {
    return Reply::error(400, "invalid_target", "没有指定要保存的记忆文件。");
  }
  // Exactly 65536 bytes pass; 65537 are refused.
  if (content->size() > kMaxBytes) {
    return Reply::error(413, "too_large", "内容太长了，记忆文件最多 65536 字节。");
  }
  // Under the state's lock, so two saves over one revision cannot both pass the check.
  return state.update([&](Json&) {
    // The file is read again here, not taken from an earlier answer, so changes made by an editor
    // or another program are noticed too. If a client loaded a missing file (base "") and the file
    // was created meanwhile, its "r" revision differs and the save is refused.
    const auto current = mem_file(path);
    if (current["revision"].get<std::string>() != *base) {
      return Reply::error(409, "revision_conflict",
                          "这个文件在你编辑期间被修改过，请放弃修改并重新载入后再改。");
    }
    if (auto replaced = replace_file(path, *content); !replaced) {
      devcore::dev_log("memory not saved: " + replaced.error());
      return Reply::error(500, "write_failed", "记忆文件没有保存成功，请稍后重试。");
    }
    // The client can use this as the base of its next save without reloading, as it equals what
    // mem_file would report for the file just written or removed.
    return Reply::ok({{"revision", content->empty() ? "" : revision_of(*content)}});
  });
}

Reply set_settings(DevState& state, const Call& call) {
  if (!call.body || !call.body->is_object()) return Reply::invalid_request("缺少设置");
  // Both members are checked before either is stored, so a body with one bad value changes
  // nothing.
  for (const char* key : {"enabled", "auto_inject"}) {
    const auto& value = call.body_member(key);
    if (!value.is_null() && !value.is_boolean()) {
      return Reply::invalid_request("设置只能是 true、false 或 null");
    }
  }
  state.update([&](Json& document) {
    auto& memory = DevState::section(document, "memory");
    for (const char* key : {"enabled", "auto_inject"}) {
      // Null leaves a setting as it is, so the client can change one without sending the other.
      if (call.body_member(key).is_boolean()) memory[key] = call.body_member(key);
    }
  });
  // Read back so that the reply shows both settings in effect, including defaults for those never
  // stored.
  return Reply::ok(state.read(settings));
}

}  // namespace

DEVCORE_ROUTES(memory) {
  auto& state = routes.state;
  // A copy for the handlers to capture by value; the state is captured by reference and must
  // outlive them.
  const auto data_dir = routes.data_dir;
  routes.post("/v1/memory",
              [&state, data_dir](const Call& call) { return memory_info(state, data_dir, call); });
  routes.post("/v1/memory/save",
              [&state, data_dir](const Call& call) { return save(state, data_dir, call); });
  routes.put("/v1/memory/settings",
             [&state](const Call& call) { return set_settings(state, call); });
  routes.post("/v1/memory/open", [&state, data_dir](const Call& call) {
    const auto project = project_of(state, call);
    if (project.error) return *project.error;
    if (project.folder) {
      // Refused before create_directories below, which would otherwise recreate a project folder
      // that is gone.
      if (auto missing = devcore::projects::refuse_missing_folder(*project.folder)) return *missing;
    }
    // Without a project this is the memory folder that holds the global file. It is created if
    // needed, so it can be opened before anything has been saved.
    const auto folder =
        project.folder ? *project.folder / ".agents" : global_file(data_dir).parent_path();
    std::error_code error;
    fs::create_directories(folder, error);
    devcore::dev_log("open folder " + folder.string());
    return Reply::ok({{"ok", true}, {"path", folder.string()}});
  });
}
