/*
 * Translates the Store's job list and the panel's own state into models for the list and the
 * detail pane. The list model counts jobs, cuts out one page and describes its rows; the detail
 * model joins the fetched detail with the matching list record. That record may be missing, so
 * what depends on it, such as the project and the stop button, is optional. Nothing here changes
 * the state it reads.
 */
#include "ui/pages/jobs/jobs_model.hpp"

#include <algorithm>

#include "text/device_texts.hpp"
#include "text/display_forms.hpp"
#include "text/labels.hpp"
#include "text/masking.hpp"
#include "text/time_texts.hpp"
#include "ui/parts/call_look.hpp"
#include "ui/widgets/pager.hpp"

namespace halvane::ui::pages::jobs {
namespace {

bool is_running(std::string_view status) {
  return api::job_status_of(status) == api::JobStatus::Running;
}

// The pointer leads into the Store's list and holds only while that list is unchanged. Null stands
// for both an absent list and an unlisted job.
const api::ActivityJob* listed_job(const state::StoreState& s, const std::string& job_id) {
  if (!s.jobs) return nullptr;
  const auto found = std::ranges::find(*s.jobs, job_id, &api::ActivityJob::job_id);
  return found == s.jobs->end() ? nullptr : &*found;
}

JobRowModel row_model(const api::ActivityJob& job, const PanelState& panel,
                      const state::StoreState& s, bool first) {
  JobRowModel m;
  m.job = job;
  m.status_label = text::job_status_label(job.status);
  m.tone = parts::job_status_tone(job.status);
  m.title = text::mask_secrets(text::job_title(job.summary, job.kind));
  // A summary that is present but empty does not count as a command.
  m.command_title = job.summary && !job.summary->empty();
  m.meta = job_meta_line(job, s.now_ms);
  m.elapsed = text::job_elapsed_text(job);
  m.running = is_running(job.status);
  m.selected = panel.selected == job.job_id;
  m.first = first;
  // One flag for the whole panel: while a stop is under way, the stop buttons of all running rows
  // are disabled, not just that job's.
  m.stopping = panel.stopping;
  return m;
}

JobFacts facts_of(const api::ActivityDetail& detail, const api::ActivityJob* listed) {
  JobFacts f;
  f.status_label = text::job_status_label(detail.status);
  f.tone = parts::job_status_tone(detail.status);
  // The project is taken from the list record, everything else from the detail, so a job that has
  // left the list loses its project row.
  if (listed && !listed->project.empty()) f.project = listed->project;
  f.client = text::client_label(detail.client);
  f.purpose =
      detail.purpose ? text::run_purpose_label(*detail.purpose) : std::string(text::kUnknownValue);
  if (detail.cwd) f.cwd = text::display_path(*detail.cwd);
  f.exit_code = detail.exit_code;
  return f;
}

}  // namespace

std::string error_box_text(const PanelState& panel, const state::StoreState& s) {
  return panel.stop_error.empty() ? s.jobs_error : panel.stop_error;
}

std::string job_meta_line(const api::ActivityJob& job, std::int64_t now_ms) {
  // A job that has not started yet shows its age since creation instead.
  return text::dotted_line(
      {job.project, text::job_kind_label(job.kind),
       text::ago_or_date(job.started_at ? job.started_at : job.created_at, now_ms),
       job.exit_code ? "退出码 " + std::to_string(*job.exit_code) : ""});
}

JobsListModel jobs_list_model(const PanelState& panel, const state::StoreState& s) {
  JobsListModel m;
  if (!s.jobs) {
    m.header = "后台任务";
    return m;
  }
  const auto& jobs = *s.jobs;
  const auto live = std::ranges::count_if(
      jobs, [](const api::ActivityJob& job) { return api::job_is_live(job.status); });
  m.header = "运行中 " + std::to_string(live) + " · 共 " + std::to_string(jobs.size());
  if (jobs.empty()) {
    m.body = ListBody::Empty;
    return m;
  }
  m.body = ListBody::Rows;
  // With 32 jobs and 15 to a page, the last page has first 30 and size 2, and the pager text reads
  // 31–32 of 32.
  const widgets::PageWindow window = widgets::page_window(jobs.size(), panel.page, kPageSize);
  for (std::size_t i = 0; i < window.size; ++i) {
    // First means first on this page, not in the whole list.
    m.rows.push_back(row_model(jobs[window.first + i], panel, s, i == 0));
  }
  m.page = window.shown;
  m.page_count = std::max<std::uint64_t>(window.count, 1);
  m.pager_shown = window.count > 1;
  m.pager_text = "第 " + std::to_string(window.first + 1) + "–" +
                 std::to_string(window.first + window.size) + " 个，共 " +
                 std::to_string(jobs.size()) + " 个";
  return m;
}

std::string job_detail_title(const std::optional<api::ActivityDetail>& detail,
                             const api::ActivityJob* listed) {
  if (detail && detail->summary) return *detail->summary;
  if (listed && listed->summary) return *listed->summary;
  if (detail && detail->command_summary) return *detail->command_summary;
  return "（没有命令摘要）";
}

JobDetailModel job_detail_model(const PanelState& panel, const state::StoreState& s) {
  JobDetailModel m;
  m.error = panel.detail_error;
  m.stopping = panel.stopping;
  if (!panel.detail) {
    // Without a detail, the error text alone tells a failed fetch from one still awaited.
    m.stage = panel.detail_error.empty() ? DetailStage::Loading : DetailStage::Failed;
    return m;
  }
  m.stage = DetailStage::Shown;
  const api::ActivityDetail& detail = *panel.detail;
  const api::ActivityJob* listed = panel.selected ? listed_job(s, *panel.selected) : nullptr;
  m.command = text::mask_secrets(job_detail_title(panel.detail, listed));
  m.facts = facts_of(detail, listed);
  // An empty source is treated like an absent one, so the pane hides the heading along with the
  // area.
  if (detail.source && !detail.source->empty()) {
    m.source_heading = listed && api::job_runs_script(*listed) ? "脚本内容" : "完整命令";
    m.source = text::mask_secrets(*detail.source);
  }
  const bool has_output = detail.stdout_tail && !detail.stdout_tail->empty();
  // Missing and empty output both become the placeholder, whereas empty error output is left out
  // altogether.
  m.output = has_output ? text::mask_secrets(*detail.stdout_tail) : "（空）";
  if (detail.stderr_tail && !detail.stderr_tail->empty()) {
    m.errors = text::mask_secrets(*detail.stderr_tail);
  }
  // The list's status decides here, not the detail's, so the button goes as soon as the list
  // reports that the job has ended.
  if (listed && is_running(listed->status)) m.stop_job = *listed;
  return m;
}

}  // namespace halvane::ui::pages::jobs
