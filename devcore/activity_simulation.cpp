/*
 * Plays out invented tool calls and background jobs inside the state document, one step per tick.
 * A new scene writes a running call, and for some scenes a queued job, into the record, and sets
 * aside in `calls_` and `jobs_` how each ends and after how many ticks. Later ticks count these
 * down and merge the ending into the stored entry. The countdowns live only in memory while the
 * entries live in the document, so the two are matched by id and either side may lack the other.
 */
#include "activity_simulation.hpp"

#include <array>
#include <optional>
#include <string>

#include "activity_record.hpp"

namespace devcore {
namespace {

struct SimJob {
  const char* kind;
  const char* source;
  const char* purpose;
  // Ticks spent running; the tick that turns the job from queued to running is not counted.
  int ticks;
  const char* status;  // how it ends
  std::optional<int> exit_code;
  const char* stdout_tail;
  const char* stderr_tail;
};

// One step of the cycle: the call as it first appears, how it ends after `ticks` ticks, and the
// job it leaves behind, if any. A null `message` is stored as null, while a null `stdout_text`
// adds no member at all.
struct Scene {
  const char* tool;
  const char* kind;
  const char* category;
  const char* summary;
  const char* args;
  int ticks;
  bool fails;
  const char* message;
  const char* stdout_text;
  std::optional<SimJob> job;
};

// `start_scene` takes the entries in order. Three of them start a job, one for each way to end:
// completed with code 0, failed with code 1, timed out without a code.
const std::array<Scene, 9> kScenes{{
    {"run_shell", "shell", "command", "npm test", R"({"command":"npm test"})", 2, false, nullptr,
     "Tests: 42 passed, 42 total", std::nullopt},
    {"edit_file", "edit", "file", "src/app.ts", R"({"path":"src/app.ts"})", 1, true,
     "文件在读取之后被修改过，请重新读取", nullptr, std::nullopt},
    {"run_shell", "job", "command", "npm run build",
     R"({"command":"npm run build","background":true})", 1, false, "已转入后台运行", nullptr,
     SimJob{"run_shell", "npm run build", "构建发布包", 2, "completed", 0,
            "vite v5.0.0 building for production...\n✓ built in 2.31s", nullptr}},
    {"run_script", "script", "command", "scripts/migrate.py",
     R"({"path":"scripts/migrate.py","background":true})", 1, false, "已转入后台运行", nullptr,
     SimJob{"run_script", "import db\ndb.migrate()\n", "迁移本地数据库", 2, "failed", 1,
            "connecting to db...", "Traceback (most recent call last):\nKeyError: 'users'"}},
    {"search", "search", "search", "TODO", R"({"query":"TODO"})", 1, false, nullptr, nullptr,
     std::nullopt},
    {"read_file", "read", "file", "README.md", R"({"path":"README.md"})", 1, false, nullptr,
     nullptr, std::nullopt},
    {"git_status", "git", "git", "git status", R"({})", 1, false, nullptr,
     "On branch main\nnothing to commit, working tree clean", std::nullopt},
    {"run_process", "process", "command", "npm run dev", R"({"command":"npm run dev"})", 1, false,
     "已转入后台运行", nullptr,
     SimJob{"run_process", "npm run dev", "启动开发服务器", 6, "timed_out", std::nullopt,
            "ready on http://localhost:5173", nullptr}},
    {"mcp_tool", "mcp", "mcp", "context7 · resolve-library-id", R"({"server":"context7"})", 3, true,
     "远程服务没有响应", nullptr, std::nullopt},
}};

constexpr std::array<const char*, 3> kClients{"claude-code", "codex", "cursor"};

Json text_or_null(const char* text) { return text != nullptr ? Json(text) : Json(nullptr); }

// A text of the working project, or an empty one: a job record holds no null texts.
std::string project_text(const std::optional<Json>& project, const char* key) {
  if (!project) return {};
  const auto found = project->find(key);
  return found != project->end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The project the simulated assistant works in: the first enabled one, if any.
std::optional<Json> working_project(const Json& document) {
  // The const `section` adds nothing to the document, so the `record` reference that `start_scene`
  // already holds stays valid.
  const auto& projects = DevState::section(document, "projects");
  if (!projects.contains("items") || !projects["items"].is_array()) return std::nullopt;
  for (const auto& project : projects["items"]) {
    if (project.value("enabled", false)) return project;
  }
  return std::nullopt;
}

}  // namespace

bool ActivitySimulation::has_work(const Json& document) const {
  if (inventing_ || !calls_.empty()) return true;
  const auto& record = activity::section(document);
  if (!record.contains("jobs")) return false;
  for (const auto& job : record["jobs"]) {
    if (activity::is_live_job(job)) return true;
  }
  return false;
}

void ActivitySimulation::tick(Json& document) {
  auto& record = activity::section(document);
  advance_calls(record);
  advance_jobs(record);
  // New scenes start last, so a call is not counted down in the tick that creates it: with `ticks`
  // 1 it runs until the next tick.
  if (inventing_) start_scene(document);
}

void ActivitySimulation::advance_calls(Json& record) {
  for (auto it = calls_.begin(); it != calls_.end();) {
    if (--it->second.ticks_left > 0) {
      ++it;
      continue;
    }
    for (auto& call : record["calls"]) {
      if (call.value("id", std::uint64_t{0}) != it->first) continue;
      // A copy is changed, not the stored call, because `put_call` files it as a new version and
      // may alter the array being walked; the loop is left right after for the same reason.
      Json ended = call;
      ended.update(it->second.ending);
      ended["duration_ms"] = activity::now_ms() - call.value("ts_ms", std::int64_t{0});
      activity::put_call(record, std::move(ended));
      break;
    }
    // The countdown goes even when no stored call has this id, for example after the record was
    // restarted.
    it = calls_.erase(it);
  }
}

void ActivitySimulation::advance_jobs(Json& record) {
  for (auto& job : record["jobs"]) {
    const auto status = job.value("status", "");
    const auto id = job.value("job_id", "");
    // A stop wins over the countdown and also works for a job without an entry in `jobs_`, where
    // `erase` does nothing.
    if (status == "stop_requested") {
      job["status"] = "stopped";
      job["phase"] = "已停止";
      job["ended_at"] = activity::now_secs();
      jobs_.erase(id);
      continue;
    }
    const auto pending = jobs_.find(id);
    if (pending == jobs_.end()) continue;
    // Starting takes a tick of its own. A job with 2 ticks created in tick 1 is running in tick 2,
    // has 1 left in tick 3 and ends in tick 4.
    if (status == "queued") {
      job["status"] = "running";
      job["phase"] = "运行中";
      job["started_at"] = activity::now_secs();
    } else if (--pending->second.ticks_left <= 0) {
      job.update(pending->second.ending);
      job["ended_at"] = activity::now_secs();
      jobs_.erase(pending);
    }
  }
}

void ActivitySimulation::start_scene(Json& document) {
  const auto& scene = kScenes[scene_ % kScenes.size()];
  // Scenes and clients share one counter, and 3 divides 9, so a scene meets the same client in
  // every round: scene 4, `search`, goes with 4 % 3 = 1, `codex`.
  const auto client = kClients[scene_ % kClients.size()];
  ++scene_;
  auto& record = activity::section(document);
  const auto project = working_project(document);
  const Json project_id = project ? project->value("id", Json()) : Json();

  const auto id = activity::next_call_id(record);
  Json call{{"id", id},
            {"ts_ms", activity::now_ms()},
            {"tool", scene.tool},
            {"kind", scene.kind},
            {"category", scene.category},
            {"project", project_id},
            {"summary", scene.summary},
            {"client", client},
            {"session", std::string("s-") + client},
            {"args", scene.args},
            {"state", "running"}};
  Json ending{{"state", scene.fails ? "error" : "ok"}, {"message", text_or_null(scene.message)}};
  if (scene.stdout_text != nullptr) ending["stdout"] = scene.stdout_text;
  if (!scene.fails) ending["result"] = R"({"ok":true})";
  // The string_view makes this a comparison of the text; two plain `const char*` would compare
  // addresses.
  if (scene.kind == std::string_view("shell")) ending["exit_code"] = 0;

  if (scene.job) {
    const auto job_id = activity::next_job_id(record);
    call["job_id"] = job_id;
    const auto& sim = *scene.job;
    record["jobs"].push_back(Json{{"job_id", job_id},
                                  {"summary", scene.summary},
                                  {"client", client},
                                  {"kind", sim.kind},
                                  {"status", "queued"},
                                  {"project", project_text(project, "name")},
                                  {"project_id", project_text(project, "id")},
                                  {"created_at", activity::now_secs()},
                                  {"source", sim.source},
                                  {"purpose", sim.purpose},
                                  {"cwd", project_text(project, "path")},
                                  {"command_summary", scene.summary},
                                  {"phase", "排队中"}});
    Json job_ending{{"status", sim.status},
                    {"exit_code", sim.exit_code ? Json(*sim.exit_code) : Json(nullptr)},
                    {"phase", sim.status},
                    {"stdout_tail", text_or_null(sim.stdout_tail)},
                    {"stderr_tail", text_or_null(sim.stderr_tail)}};
    jobs_[job_id] = Pending{sim.ticks, std::move(job_ending)};
  }
  activity::put_call(record, std::move(call));
  calls_[id] = Pending{scene.ticks, std::move(ending)};
}

}  // namespace devcore
