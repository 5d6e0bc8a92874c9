#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/activity.hpp"
#include "text/tone.hpp"
#include "ui/state/store.hpp"

// What the jobs panel draws, as pure functions of the Store's job list and the panel's own
// state. Every text that may carry a credential (titles, commands, output) is masked here.
namespace halvane::ui::pages::jobs {

inline constexpr std::size_t kPageSize = 15;

// The panel's own state; the job list itself stays in the Store.
struct PanelState {
  std::optional<std::string> selected;
  std::optional<api::ActivityDetail> detail;
  std::string detail_error;
  std::string stop_error;
  // Clamped to the last page only when drawn.
  std::uint64_t page = 0;
  // Advanced on every change of `selected`; a detail reply belongs to one generation.
  std::uint64_t detail_generation = 0;
  std::uint64_t escape_seen = 0;
  bool stopping = false;
};

// The panel's error box: its own stop error first, else the Store's job-list error.
std::string error_box_text(const PanelState& panel, const state::StoreState& s);

struct JobRowModel {
  // Handed to the stop button as drawn.
  api::ActivityJob job;
  std::string status_label;
  text::Tone tone = text::Tone::Neutral;
  std::string title;
  // The title is the job's own summary (set in the monospaced face).
  bool command_title = false;
  std::string meta;
  std::string elapsed;
  bool running = false;
  bool selected = false;
  bool first = false;
  bool stopping = false;
  bool operator==(const JobRowModel&) const = default;
};

enum class ListBody : std::uint8_t { Loading, Empty, Rows };

struct JobsListModel {
  std::string header;
  ListBody body = ListBody::Loading;
  std::vector<JobRowModel> rows;
  bool pager_shown = false;
  std::string pager_text;
  std::uint64_t page = 0;
  std::uint64_t page_count = 1;
  bool operator==(const JobsListModel&) const = default;
};

JobsListModel jobs_list_model(const PanelState& panel, const state::StoreState& s);

// "{project} · {kind} · {age}" and " · 退出码 {code}" when the job has one; the project left
// out when the job names none.
std::string job_meta_line(const api::ActivityJob& job, std::int64_t now_ms);

struct JobFacts {
  std::string status_label;
  text::Tone tone = text::Tone::Neutral;
  std::optional<std::string> project;
  std::optional<std::string> client;
  std::string purpose;
  std::optional<std::string> cwd;
  std::optional<std::int64_t> exit_code;
  bool operator==(const JobFacts&) const = default;
};

enum class DetailStage : std::uint8_t { Loading, Failed, Shown };

struct JobDetailModel {
  DetailStage stage = DetailStage::Loading;
  std::string error;
  // Only while shown.
  std::string command;
  JobFacts facts;
  std::optional<std::string> source_heading;
  std::string source;
  std::string output;
  std::optional<std::string> errors;
  // The list record behind the stop button; none when the job is not running or not listed.
  std::optional<api::ActivityJob> stop_job;
  bool stopping = false;
  bool operator==(const JobDetailModel&) const = default;
};

// Only while a job is selected.
JobDetailModel job_detail_model(const PanelState& panel, const state::StoreState& s);

// The command box: the detail's summary, the list's summary, the detail's command summary, in
// that order; a present but empty text counts.
std::string job_detail_title(const std::optional<api::ActivityDetail>& detail,
                             const api::ActivityJob* listed);

}  // namespace halvane::ui::pages::jobs
