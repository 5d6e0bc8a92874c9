#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dev_state.hpp"

// The "activity" section of the state: the record of tool calls (a generation `epoch`, a
// revision cursor `rev`, the calls with the revision of their latest version) and the
// background jobs. A job's `project` is the name a person knows its project by; its `project_id`
// stays for counting the project's jobs. Callers hold the state's lock.
namespace devcore::activity {

Json& section(Json& document);
const Json& section(const Json& document);

// Stores a new call or a later version of one (same `id`) at a new revision.
void put_call(Json& record, Json call);
// A fresh id for a call or a job.
std::uint64_t next_call_id(Json& record);
std::string next_job_id(Json& record);

// The record started afresh: a new epoch, no calls.
void restart_record(Json& record);

bool is_live_job(const Json& job);
Json* find_job(Json& record, std::string_view job_id);
const Json* find_job(const Json& record, std::string_view job_id);
// Live jobs of a project, for the project list.
std::int64_t live_jobs_of(const Json& document, std::string_view project_id);

// The job as the list shows it at `now` (seconds since the epoch), and in full.
Json job_summary(const Json& job, double now);
Json job_detail(const Json& job);

double now_secs();
std::int64_t now_ms();

}  // namespace devcore::activity
