#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "api/decode.hpp"
#include "api/error.hpp"
#include "api/json.hpp"

namespace api {

// One tool call of the activity feed; a later version of the same call keeps its `id`.
// `state` "running" is in progress, "error" failed; other values are carried unchanged.
struct CallEvent {
  std::uint64_t id = 0;
  std::uint64_t rev = 0;
  std::int64_t ts_ms = 0;
  std::string tool;
  std::string kind;
  std::string category;
  std::optional<std::string> project;
  std::string summary;
  std::optional<std::string> client;
  std::optional<std::string> session;
  std::string args;  // JSON text
  std::string state;
  std::optional<std::int64_t> duration_ms;
  std::optional<std::int64_t> exit_code;
  std::optional<std::string> job_id;
  std::optional<std::string> message;
  // Keys "stdout" and "stderr"; those names are macros of the C library.
  std::optional<std::string> stdout_text;
  std::optional<std::string> stderr_text;
  std::optional<std::string> result;  // JSON text

  static constexpr std::string_view kName = "CallEvent";
  static constexpr auto fields() {
    return std::tuple{field("id", &CallEvent::id),
                      field("rev", &CallEvent::rev),
                      field("ts_ms", &CallEvent::ts_ms),
                      field("tool", &CallEvent::tool),
                      field("kind", &CallEvent::kind),
                      field("category", &CallEvent::category),
                      field("project", &CallEvent::project),
                      field("summary", &CallEvent::summary),
                      field("client", &CallEvent::client),
                      field("session", &CallEvent::session),
                      field("args", &CallEvent::args),
                      field("state", &CallEvent::state),
                      field("duration_ms", &CallEvent::duration_ms),
                      field("exit_code", &CallEvent::exit_code),
                      field("job_id", &CallEvent::job_id),
                      field("message", &CallEvent::message),
                      field("stdout", &CallEvent::stdout_text),
                      field("stderr", &CallEvent::stderr_text),
                      field("result", &CallEvent::result)};
  }
  bool operator==(const CallEvent&) const = default;
};

// One page of the feed: the changes since the client's cursor, or the whole list when `reset`.
struct CallPage {
  std::uint64_t epoch = 0;  // generation of the core's record; a new one means start afresh
  std::uint64_t rev = 0;    // the cursor to send back as `after`
  bool reset = false;
  std::uint64_t running = 0;
  std::vector<CallEvent> events;

  static constexpr std::string_view kName = "CallPage";
  static constexpr auto fields() {
    return std::tuple{field("epoch", &CallPage::epoch), field("rev", &CallPage::rev),
                      field("reset", &CallPage::reset), field("running", &CallPage::running),
                      field("events", &CallPage::events)};
  }
  bool operator==(const CallPage&) const = default;
};

// One background job. `status` "queued", "running" and "stop_requested" are live; "stopped",
// "completed", "succeeded", "failed", "timed_out" and "cancelled" have ended.
struct ActivityJob {
  std::string job_id;
  std::optional<std::string> summary;
  std::optional<std::string> client;
  std::optional<std::string> kind;
  std::string status;
  std::string project;
  std::optional<double> created_at;  // seconds since the epoch
  std::optional<double> started_at;
  std::optional<double> ended_at;
  std::optional<double> elapsed_secs;
  std::optional<double> duration_ms;
  std::optional<std::int64_t> exit_code;
  std::optional<std::string> phase;

  static constexpr std::string_view kName = "ActivityJob";
  static constexpr auto fields() {
    return std::tuple{field("job_id", &ActivityJob::job_id),
                      field("summary", &ActivityJob::summary),
                      field("client", &ActivityJob::client),
                      field("kind", &ActivityJob::kind),
                      field("status", &ActivityJob::status),
                      field("project", &ActivityJob::project),
                      field("created_at", &ActivityJob::created_at),
                      field("started_at", &ActivityJob::started_at),
                      field("ended_at", &ActivityJob::ended_at),
                      field("elapsed_secs", &ActivityJob::elapsed_secs),
                      field("duration_ms", &ActivityJob::duration_ms),
                      field("exit_code", &ActivityJob::exit_code),
                      field("phase", &ActivityJob::phase)};
  }
  bool operator==(const ActivityJob&) const = default;
};

struct Jobs {
  std::vector<ActivityJob> jobs;

  static constexpr std::string_view kName = "Jobs";
  static constexpr auto fields() { return std::tuple{field("jobs", &Jobs::jobs)}; }
  bool operator==(const Jobs&) const = default;
};

// One job in full, for its detail view.
struct ActivityDetail {
  std::string job_id;
  std::optional<std::string> summary;
  // The whole command line, or the script's text for a "run_script" job.
  std::optional<std::string> source;
  std::optional<std::string> client;
  std::string status;
  std::optional<bool> terminal;
  std::optional<std::int64_t> exit_code;
  std::optional<std::string> purpose;
  std::optional<std::string> cwd;
  std::optional<std::string> command_summary;
  std::optional<std::string> stdout_tail;
  std::optional<std::string> stderr_tail;
  std::optional<std::string> phase;

  static constexpr std::string_view kName = "ActivityDetail";
  static constexpr auto fields() {
    return std::tuple{field("job_id", &ActivityDetail::job_id),
                      field("summary", &ActivityDetail::summary),
                      field("source", &ActivityDetail::source),
                      field("client", &ActivityDetail::client),
                      field("status", &ActivityDetail::status),
                      field("terminal", &ActivityDetail::terminal),
                      field("exit_code", &ActivityDetail::exit_code),
                      field("purpose", &ActivityDetail::purpose),
                      field("cwd", &ActivityDetail::cwd),
                      field("command_summary", &ActivityDetail::command_summary),
                      field("stdout_tail", &ActivityDetail::stdout_tail),
                      field("stderr_tail", &ActivityDetail::stderr_tail),
                      field("phase", &ActivityDetail::phase)};
  }
  bool operator==(const ActivityDetail&) const = default;
};

// GET /v1/activity/calls, the long poll: the core answers within `wait` seconds, at once when it
// has something newer than `after`; `epoch` is sent only when known. Read time-out `wait` + 15 s.
std::expected<CallPage, ApiError> poll_activity_calls(std::uint64_t after,
                                                      std::optional<std::uint64_t> epoch,
                                                      std::uint32_t wait);

// GET /v1/activity/jobs (read time-out 20 s).
std::expected<Jobs, ApiError> list_jobs();

// GET /v1/activity/jobs/{id}.
std::expected<ActivityDetail, ApiError> get_job_detail(std::string_view job_id);

// POST /v1/activity/jobs/{id}/stop; callers use only success or failure.
std::expected<Json, ApiError> stop_job(std::string_view job_id);

// DELETE /v1/activity/calls: the core forgets the recorded calls.
std::expected<Json, ApiError> clear_calls();

// What views and the host ask of a call's state and a job's status; the records keep the raw
// text, and a word this build does not know reads as `Other`.
enum class CallState : std::uint8_t { Running, Ok, Partial, Background, Error, Aborted, Other };
enum class JobStatus : std::uint8_t {
  Queued,
  Running,
  StopRequested,
  Stopped,
  Completed,
  Succeeded,
  Failed,
  TimedOut,
  Cancelled,
  Other
};

CallState call_state_of(const CallEvent& call);
bool call_running(const CallEvent& call);
// Ended without doing all it set out to do: "error", "partial" or "aborted".
bool call_failed(const CallEvent& call);
// The core's own card-keeping calls, which the feed does not count as the assistant's work.
bool call_is_card_auto(const CallEvent& call);
JobStatus job_status_of(std::string_view status);
// Queued, running or asked to stop: the job still holds a place among the active work.
bool job_is_live(std::string_view status);
// The job runs a script ("run_script"): its detail's `source` is the script's text.
bool job_runs_script(const ActivityJob& job);

}  // namespace api
