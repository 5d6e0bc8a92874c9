/*
 * Maps a call, and the background job it may have started, to tones, icons, colours and short
 * texts. The functions keep no state and build no widgets, so the same input gives the same look
 * wherever it is drawn. call_glyph brings the parts together: it expects the job that matched_job
 * found, or null, and lets that job's status outrank the call's own state.
 */
#include "ui/parts/call_look.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace halvane::ui::parts {

using style::Icon;
using style::Role;
using text::Tone;

Tone call_state_tone(api::CallState state) {
  switch (state) {
    case api::CallState::Ok:
      return Tone::Ok;
    case api::CallState::Partial:
    case api::CallState::Background:
      return Tone::Warn;
    case api::CallState::Error:
      return Tone::Err;
    case api::CallState::Running:
      return Tone::Info;
    case api::CallState::Aborted:
    case api::CallState::Other:
      break;
  }
  return Tone::Neutral;
}

Tone job_status_tone(std::string_view status) {
  switch (api::job_status_of(status)) {
    case api::JobStatus::Completed:
    case api::JobStatus::Succeeded:
      return Tone::Ok;
    case api::JobStatus::StopRequested:
      return Tone::Warn;
    case api::JobStatus::Failed:
    case api::JobStatus::TimedOut:
      return Tone::Err;
    case api::JobStatus::Queued:
    case api::JobStatus::Running:
      return Tone::Info;
    case api::JobStatus::Stopped:
    case api::JobStatus::Cancelled:
    case api::JobStatus::Other:
      break;
  }
  return Tone::Neutral;
}

Icon kind_icon(std::string_view kind) {
  // The size has to match the entries: with fewer, the rest would be filled with empty names, and
  // an empty kind would match one of them instead of falling through to the info icon.
  static constexpr std::array<std::pair<std::string_view, Icon>, 14> kIcons{{
      {"shell", Icon::terminal},
      {"process", Icon::terminal},
      {"build", Icon::cube},
      {"script", Icon::code},
      {"git", Icon::git},
      {"job", Icon::clock},
      {"read", Icon::file},
      {"file", Icon::file},
      {"edit", Icon::edit},
      {"search", Icon::search},
      {"review", Icon::search},
      {"mcp", Icon::plug},
      {"skill", Icon::book},
      {"computer", Icon::monitor},
  }};
  const auto* found = std::find_if(kIcons.begin(), kIcons.end(),
                                   [kind](const auto& entry) { return entry.first == kind; });
  return found == kIcons.end() ? Icon::info : found->second;
}

CategoryColours category_colours(text::CallCategory category) {
  switch (category) {
    case text::CallCategory::Command:
      return {{Role::accent, 0.65f}, Role::accent, Role::accent_soft, {Role::accent, 0.2f}};
    case text::CallCategory::File:
      return {{Role::ok, 0.65f}, Role::ok_text, Role::ok_soft, {Role::ok, 0.2f}};
    case text::CallCategory::Search:
      return {{Role::warn, 0.65f}, Role::warn_text, Role::warn_soft, {Role::warn, 0.2f}};
    case text::CallCategory::Other:
      break;
  }
  return {{Role::info, 0.55f}, Role::info_text, Role::info_soft, {Role::info, 0.2f}};
}

// Returns a pointer into `jobs`, valid only as long as that vector is not changed. A null list is
// accepted and gives no match; of several jobs with the same id the first wins.
const api::ActivityJob* matched_job(const api::CallEvent& call,
                                    const std::vector<api::ActivityJob>* jobs) {
  if (api::call_state_of(call) != api::CallState::Background || !call.job_id || !jobs) {
    return nullptr;
  }
  const auto found = std::find_if(jobs->begin(), jobs->end(), [&](const api::ActivityJob& job) {
    return job.job_id == *call.job_id;
  });
  return found == jobs->end() ? nullptr : &*found;
}

Glyph call_glyph(const api::CallEvent& call, const api::ActivityJob* job) {
  const api::CallState state = api::call_state_of(call);
  // A spinner leaves icon and tone at their defaults, so two spinners compare equal and
  // update_frame does not ask for a new glyph while the work goes on.
  if (state == api::CallState::Running || (job && api::job_is_live(job->status))) return {true};
  if (job) {
    const Tone tone = job_status_tone(job->status);
    const Icon icon = tone == Tone::Ok ? Icon::check : tone == Tone::Err ? Icon::x : Icon::alert;
    return {false, icon, tone};
  }
  // Without a job the call's state decides: a Background call gets a clock in the Warn tone, an
  // Aborted one the alert icon in Neutral.
  const Tone tone = call_state_tone(state);
  Icon icon = Icon::alert;
  if (state == api::CallState::Ok) icon = Icon::check;
  if (state == api::CallState::Error) icon = Icon::x;
  if (state == api::CallState::Background) icon = Icon::clock;
  return {false, icon, tone};
}

bool shows_same_command(const api::CallEvent& a, const api::CallEvent& b) {
  return a.id == b.id && a.kind == b.kind && a.tool == b.tool && a.summary == b.summary;
}

std::string_view command_prompt(std::string_view kind) {
  if (kind == "shell" || kind == "process") return "$";
  if (kind == "script") return "›";
  return {};
}

// Replaces feed by feed without collapsing, so "a\n\nb" becomes "a", two spaces and "b".
std::string one_line(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '\n', ' ');
  return out;
}

}  // namespace halvane::ui::parts
