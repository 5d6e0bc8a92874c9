/*
 * Maintains the "activity" section of the state document: a bounded list of calls, a list of jobs,
 * and the counters that number them. Writers get the section through the mutable section(), which
 * fills in what is missing, and then pass that record to the other functions. Each stored call
 * raises the record's revision, while a restart changes the epoch and empties the calls. Jobs are
 * turned into summary and detail views without being changed.
 */
#include "activity_record.hpp"

#include <algorithm>
#include <chrono>

namespace devcore::activity {
namespace {

// The core keeps the newest calls only; the UI shows at most 300.
constexpr std::size_t kCallLimit = 500;
// Applied only when next_job_id() hands out a new id, so more ended jobs can be held in between.
constexpr std::size_t kEndedJobLimit = 50;

// A missing, negative or fractional value counts as 0, so a counter that does not exist yet starts
// at 1.
std::uint64_t number(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_number_unsigned() ? found->get<std::uint64_t>() : 0;
}

std::uint64_t fresh_epoch() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch() /
                                    std::chrono::microseconds(1));
}

Json pick(const Json& job, std::initializer_list<const char*> keys) {
  Json out = Json::object();
  // Absent keys become null, so the result has the same keys for every job.
  for (const char* key : keys) out[key] = job.contains(key) ? job[key] : Json(nullptr);
  return out;
}

void trim_ended_jobs(Json& jobs) {
  std::size_t ended =
      std::count_if(jobs.begin(), jobs.end(), [](const Json& job) { return !is_live_job(job); });
  // Erases from the front and passes over live jobs, whatever their number. With 53 ended jobs,
  // the first three of them go.
  for (auto it = jobs.begin(); it != jobs.end() && ended > kEndedJobLimit;) {
    if (!is_live_job(*it)) {
      it = jobs.erase(it);
      --ended;
    } else {
      ++it;
    }
  }
}

}  // namespace

Json& section(Json& document) {
  auto& record = DevState::section(document, "activity");
  if (!record.contains("epoch")) record["epoch"] = fresh_epoch();
  // Indexing creates a missing key as null, which is then replaced by an array. put_call() and
  // next_job_id() rely on this; the const section() cannot do it, so its readers check for the
  // array themselves.
  if (!record["calls"].is_array()) record["calls"] = Json::array();
  if (!record["jobs"].is_array()) record["jobs"] = Json::array();
  return record;
}

const Json& section(const Json& document) { return DevState::section(document, "activity"); }

// An update takes a new revision just as a new call does: at revision 41, both the record and the
// call become 42. A call with a known id is replaced where it stands; a new one goes to the end
// and may push out the first.
void put_call(Json& record, Json call) {
  const auto rev = number(record, "rev") + 1;
  record["rev"] = rev;
  call["rev"] = rev;
  auto& calls = record["calls"];
  const auto same = std::find_if(calls.begin(), calls.end(), [&](const Json& stored) {
    return stored.value("id", std::uint64_t{0}) == call.value("id", std::uint64_t{0});
  });
  if (same != calls.end()) {
    *same = std::move(call);
    return;
  }
  calls.push_back(std::move(call));
  if (calls.size() > kCallLimit) calls.erase(calls.begin());
}

std::uint64_t next_call_id(Json& record) {
  const auto id = number(record, "next_call") + 1;
  record["next_call"] = id;
  return id;
}

std::string next_job_id(Json& record) {
  const auto id = number(record, "next_job") + 1;
  record["next_job"] = id;
  trim_ended_jobs(record["jobs"]);
  return "job-" + std::to_string(id);
}

void restart_record(Json& record) {
  // The epoch rises even if the clock was set back, because it is at least one above the old
  // value. The revision, the id counters and the jobs carry on.
  record["epoch"] = std::max(number(record, "epoch") + 1, fresh_epoch());
  record["calls"] = Json::array();
}

bool is_live_job(const Json& job) {
  const auto status = job.value("status", "");
  return status == "queued" || status == "running" || status == "stop_requested";
}

// The pointer leads into the jobs array, so adding or erasing jobs can invalidate it, and
// next_job_id() may erase some.
Json* find_job(Json& record, std::string_view job_id) {
  for (auto& job : record["jobs"]) {
    if (job.value("job_id", "") == job_id) return &job;
  }
  return nullptr;
}

const Json* find_job(const Json& record, std::string_view job_id) {
  const auto jobs = record.find("jobs");
  if (jobs == record.end() || !jobs->is_array()) return nullptr;
  for (const auto& job : *jobs) {
    if (job.value("job_id", "") == job_id) return &job;
  }
  return nullptr;
}

std::int64_t live_jobs_of(const Json& document, std::string_view project_id) {
  const auto& record = section(document);
  const auto jobs = record.find("jobs");
  if (jobs == record.end() || !jobs->is_array()) return 0;
  return std::count_if(jobs->begin(), jobs->end(), [&](const Json& job) {
    return is_live_job(job) && job.value("project_id", "") == project_id;
  });
}

// A job started at 100 and seen at 112.5 has 12.5 elapsed seconds and no duration. Once it has
// ended at 110, it shows 10 seconds and 10000 ms, whatever the time now. Without a start time both
// stay null, and a clock that ran backwards gives 0.
Json job_summary(const Json& job, double now) {
  auto out = pick(job, {"job_id", "summary", "client", "kind", "status", "project", "created_at",
                        "started_at", "ended_at"});
  out["elapsed_secs"] = nullptr;
  out["duration_ms"] = nullptr;
  if (job.contains("started_at") && job["started_at"].is_number()) {
    const double started = job["started_at"].get<double>();
    const bool ended = job.contains("ended_at") && job["ended_at"].is_number();
    const double until = ended ? job["ended_at"].get<double>() : now;
    out["elapsed_secs"] = std::max(0.0, until - started);
    if (ended) out["duration_ms"] = std::max(0.0, until - started) * 1000.0;
  }
  for (const char* key : {"exit_code", "phase"}) out[key] = job.contains(key) ? job[key] : Json();
  return out;
}

Json job_detail(const Json& job) {
  auto out = pick(job, {"job_id", "summary", "source", "client", "status"});
  // A missing or unknown status is not live, so it counts as terminal.
  out["terminal"] = !is_live_job(job);
  for (const char* key :
       {"exit_code", "purpose", "cwd", "command_summary", "stdout_tail", "stderr_tail", "phase"}) {
    out[key] = job.contains(key) ? job[key] : Json(nullptr);
  }
  return out;
}

double now_secs() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace devcore::activity
