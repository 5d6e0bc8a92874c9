// The activity feed of tool calls (a long poll by cursor and epoch), the background jobs with
// their detail and stop, and clearing the calls. Jobs that were live when the core last ended
// are gone with it; with --simulate a stream of calls and jobs keeps the feed moving.
#include <charconv>
#include <chrono>
#include <expected>
#include <optional>
#include <string>

#include "activity_record.hpp"
#include "activity_simulation.hpp"
#include "routes.hpp"

namespace {

using devcore::Call;
using devcore::Json;
using devcore::Reply;
namespace activity = devcore::activity;

// A long poll never holds a connection longer than this, whatever it asks.
constexpr std::uint64_t kLongestWaitSecs = 60;

// A number of the query: none when absent, unexpected when present but not a number.
std::expected<std::optional<std::uint64_t>, std::string> query_number(const Call& call,
                                                                      const std::string& name) {
  const auto text = call.query_value(name);
  if (!text) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (text->empty() || error != std::errc() || end != text->data() + text->size()) {
    return std::unexpected(name);
  }
  return value;
}

struct PollQuery {
  std::uint64_t after = 0;
  std::optional<std::uint64_t> epoch;
  std::uint64_t wait = 0;
};

std::optional<PollQuery> poll_query(const Call& call) {
  const auto after = query_number(call, "after");
  const auto epoch = query_number(call, "epoch");
  const auto wait = query_number(call, "wait");
  if (!after || !epoch || !wait) return std::nullopt;
  return PollQuery{after->value_or(0), *epoch, std::min(wait->value_or(0), kLongestWaitSecs)};
}

// The client has to start afresh: it knows no epoch, another one, or a cursor beyond ours.
bool needs_reset(const Json& record, const PollQuery& query) {
  return !query.epoch || *query.epoch != record.value("epoch", std::uint64_t{0}) ||
         query.after > record.value("rev", std::uint64_t{0});
}

bool has_news(const Json& document, const PollQuery& query) {
  const auto& record = activity::section(document);
  return needs_reset(record, query) || record.value("rev", std::uint64_t{0}) > query.after;
}

Json page(const Json& document, const PollQuery& query) {
  const auto& record = activity::section(document);
  const bool reset = needs_reset(record, query);
  Json events = Json::array();
  std::uint64_t running = 0;
  if (record.contains("calls")) {
    for (const auto& call : record["calls"]) {
      if (call.value("state", "") == "running") ++running;
      if (reset || call.value("rev", std::uint64_t{0}) > query.after) events.push_back(call);
    }
  }
  return {{"epoch", record.value("epoch", std::uint64_t{0})},
          {"rev", record.value("rev", std::uint64_t{0})},
          {"reset", reset},
          {"running", running},
          {"events", std::move(events)}};
}

// What the previous run left running cannot go on: its calls and jobs end here.
void end_what_was_running(Json& document) {
  auto& record = activity::section(document);
  Json interrupted = Json::array();
  for (const auto& call : record["calls"]) {
    if (call.value("state", "") == "running") interrupted.push_back(call);
  }
  for (auto& call : interrupted) {
    call["state"] = "error";
    call["message"] = "后台服务重启，调用已中断";
    activity::put_call(record, std::move(call));
  }
  for (auto& job : record["jobs"]) {
    if (!activity::is_live_job(job)) continue;
    job["status"] = "cancelled";
    job["phase"] = "后台服务重启，任务已中断";
    job["ended_at"] = activity::now_secs();
  }
}

Reply job_not_found() { return Reply::error(404, "job_not_found", "没有找到这个后台任务。"); }

}  // namespace

DEVCORE_ROUTES(activity) {
  auto& state = routes.state;
  state.update(end_what_was_running);

  routes.get("/v1/activity/calls", [&state](const Call& call) {
    const auto query = poll_query(call);
    if (!query) return Reply::invalid_request("after、epoch 或 wait 不是有效的数字");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(query->wait);
    state.wait_until([&](const Json& document) { return has_news(document, *query); }, deadline);
    return Reply::ok(state.read([&](const Json& document) { return page(document, *query); }));
  });

  routes.del("/v1/activity/calls", [&state](const Call&) {
    state.update([](Json& document) { activity::restart_record(activity::section(document)); });
    return Reply::done();
  });

  routes.get("/v1/activity/jobs", [&state](const Call&) {
    return Reply::ok(state.read([](const Json& document) {
      Json jobs = Json::array();
      const auto& record = activity::section(document);
      const auto now = activity::now_secs();
      if (record.contains("jobs")) {
        // Kept in the order they started; listed newest first, as the calls are.
        const auto& kept = record["jobs"];
        for (auto job = kept.rbegin(); job != kept.rend(); ++job) {
          jobs.push_back(activity::job_summary(*job, now));
        }
      }
      return Json{{"jobs", std::move(jobs)}};
    }));
  });

  routes.get("/v1/activity/jobs/([^/]+)", [&state](const Call& call) {
    const auto detail = state.read([&](const Json& document) -> std::optional<Json> {
      const auto* job = activity::find_job(activity::section(document), call.params.at(0));
      if (job == nullptr) return std::nullopt;
      return activity::job_detail(*job);
    });
    return detail ? Reply::ok(*detail) : job_not_found();
  });

  routes.post("/v1/activity/jobs/([^/]+)/stop", [&state](const Call& call) {
    return state.update([&](Json& document) {
      auto* job = activity::find_job(activity::section(document), call.params.at(0));
      if (job == nullptr) return job_not_found();
      if (!activity::is_live_job(*job)) {
        return Reply::error(409, "job_finished", "这个后台任务已经结束了。");
      }
      (*job)["status"] = "stop_requested";
      (*job)["phase"] = "正在停止";
      return Reply::ok({{"ok", true}, {"status", "stop_requested"}});
    });
  });

  auto simulation = std::make_shared<devcore::ActivitySimulation>(routes.simulate);
  routes.every_second([&state, simulation] {
    if (!state.read([&](const Json& document) { return simulation->has_work(document); })) return;
    state.update([&](Json& document) { simulation->tick(document); });
  });
}
