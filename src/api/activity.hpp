#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "api/decode.hpp"

namespace api {

// One tool call of the activity feed; a later version of the same call keeps its `id`.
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
};

// One background job of the job list.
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

}  // namespace api
