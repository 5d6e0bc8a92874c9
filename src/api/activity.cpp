#include "api/activity.hpp"

#include "api/request.hpp"

namespace api {
namespace {

constexpr std::uint64_t kPollGraceSecs = 15;
constexpr std::uint64_t kJobListTimeoutSecs = 20;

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
  return request_value("POST", *path, std::nullopt, kDefaultReadTimeoutSecs);
}

std::expected<Json, ApiError> clear_calls() {
  return request_value("DELETE", "/v1/activity/calls", std::nullopt, kDefaultReadTimeoutSecs);
}

}  // namespace api
