/*
 * Requests the activity feed and the jobs from the local API, and interprets the state words in
 * their records. Functions that take a job id build their path through `job_path` and return its
 * error without sending a request. The predicates on calls and jobs go through the enum mappings
 * where several states matter, so a new state word has to be added there first.
 */
#include "api/activity.hpp"

#include "api/request.hpp"
#include "api/words.hpp"

namespace api {
namespace {

// Added to the poll's own wait so that the read does not time out while the server is still
// holding the request: a wait of 25 gives a timeout of 40 seconds.
constexpr std::uint64_t kPollGraceSecs = 15;
constexpr std::uint64_t kJobListTimeoutSecs = 20;

// The id passes through `path_segment` before it joins the path, and a failure there is the
// caller's error. `suffix` is appended as it stands, so it needs its own leading slash.
std::expected<std::string, ApiError> job_path(std::string_view job_id, std::string_view suffix) {
  auto segment = path_segment(job_id);
  if (!segment) return std::unexpected(std::move(segment.error()));
  return "/v1/activity/jobs/" + *segment + std::string(suffix);
}

}  // namespace

std::expected<CallPage, ApiError> poll_activity_calls(std::uint64_t after,
                                                      std::optional<std::uint64_t> epoch,
                                                      std::uint32_t wait) {
  std::string path = "/v1/activity/calls?after=" + std::to_string(after);
  // Left out entirely when absent, which keeps a missing epoch distinct from epoch 0.
  if (epoch) path += "&epoch=" + std::to_string(*epoch);
  path += "&wait=" + std::to_string(wait);
  return request_record<CallPage>("GET", path, std::nullopt, wait + kPollGraceSecs);
}

std::expected<Jobs, ApiError> list_jobs() {
  return request_record<Jobs>("GET", "/v1/activity/jobs", std::nullopt, kJobListTimeoutSecs);
}

std::expected<ActivityDetail, ApiError> get_job_detail(std::string_view job_id) {
  auto path = job_path(job_id, "");
  if (!path) return std::unexpected(std::move(path.error()));
  return request_record<ActivityDetail>("GET", *path, std::nullopt, kDefaultReadTimeoutSecs);
}

std::expected<Json, ApiError> stop_job(std::string_view job_id) {
  auto path = job_path(job_id, "/stop");
  if (!path) return std::unexpected(std::move(path.error()));
  return request_json("POST", *path, std::nullopt, kDefaultReadTimeoutSecs);
}

std::expected<Json, ApiError> clear_calls() {
  return request_json("DELETE", "/v1/activity/calls", std::nullopt, kDefaultReadTimeoutSecs);
}

// `Other` is the fallback for words not in this table; `call_running` and `call_failed` are both
// false for it.
CallState call_state_of(const CallEvent& call) {
  return word_of(call.state, CallState::Other,
                 {{"running", CallState::Running},
                  {"ok", CallState::Ok},
                  {"partial", CallState::Partial},
                  {"background", CallState::Background},
                  {"error", CallState::Error},
                  {"aborted", CallState::Aborted}});
}

bool call_running(const CallEvent& call) { return call_state_of(call) == CallState::Running; }

// A partial result counts as failed, while a background call does not.
bool call_failed(const CallEvent& call) {
  const CallState state = call_state_of(call);
  return state == CallState::Error || state == CallState::Partial || state == CallState::Aborted;
}

bool call_is_card_auto(const CallEvent& call) { return call.category == "card_auto"; }

JobStatus job_status_of(std::string_view status) {
  return word_of(status, JobStatus::Other,
                 {{"queued", JobStatus::Queued},
                  {"running", JobStatus::Running},
                  {"stop_requested", JobStatus::StopRequested},
                  {"stopped", JobStatus::Stopped},
                  {"completed", JobStatus::Completed},
                  {"succeeded", JobStatus::Succeeded},
                  {"failed", JobStatus::Failed},
                  {"timed_out", JobStatus::TimedOut},
                  {"cancelled", JobStatus::Cancelled}});
}

// A job asked to stop stays live until its status changes again. `Other` is not live, so an
// unfamiliar status reads as finished.
bool job_is_live(std::string_view status) {
  const JobStatus named = job_status_of(status);
  return named == JobStatus::Queued || named == JobStatus::Running ||
         named == JobStatus::StopRequested;
}

bool job_runs_script(const ActivityJob& job) { return job.kind == "run_script"; }

}  // namespace api
