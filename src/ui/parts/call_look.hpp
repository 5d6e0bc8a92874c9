#pragma once

#include <string_view>
#include <vector>

#include "api/activity.hpp"
#include "text/labels.hpp"
#include "text/tone.hpp"
#include "ui/style/icon.hpp"
#include "ui/style/ink.hpp"

// How a tool call looks in the lists: its tones, icons, category colours and status glyph,
// decided from the call (and its background job) alone.
namespace halvane::ui::parts {

text::Tone call_state_tone(api::CallState state);
text::Tone job_status_tone(std::string_view status);

style::Icon kind_icon(std::string_view kind);

struct CategoryColours {
  style::Ink stripe;
  style::Role pill_text;
  style::Role pill_fill;
  style::Ink pill_border;
};
CategoryColours category_colours(text::CallCategory category);

// The job that a call handed its work to: only a "background" call with a job id, matched by
// exact id against the job list.
const api::ActivityJob* matched_job(const api::CallEvent& call,
                                    const std::vector<api::ActivityJob>* jobs);

// The status glyph: a spinner, or an icon on a tinted circle.
struct Glyph {
  bool spinner = false;
  style::Icon icon = style::Icon::none;
  text::Tone tone = text::Tone::Neutral;
  bool operator==(const Glyph&) const = default;
};
Glyph call_glyph(const api::CallEvent& call, const api::ActivityJob* job);

// The same call with the same kind, tool and summary: its row can be updated in place.
bool shows_same_command(const api::CallEvent& a, const api::CallEvent& b);

// "$" for shell commands, "›" for scripts, else empty.
std::string_view command_prompt(std::string_view kind);

// The summary on one line (each line feed a space), or empty when the call has none.
std::string one_line(std::string_view text);

}  // namespace halvane::ui::parts
