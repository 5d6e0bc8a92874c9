#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/activity.hpp"
#include "ui/parts/call_look.hpp"
#include "ui/style/pal.hpp"

class QWidget;

// The full row of the activity list: the cells of the compact row, a note line and a chevron,
// opening in place into the call's detail.
namespace halvane::ui::parts {

// What a row does when clicked; the list's view fills it in and holds itself weakly.
struct CallRowContext {
  std::function<void(std::uint64_t call_id)> toggle_expanded;
  std::function<void(std::uint64_t call_id)> toggle_raw;
  std::function<void(const std::string& job_id)> open_job;
  std::function<void(const QString& text)> copy;
};

// The optional second line under the title.
struct CallNote {
  std::string text;
  style::Role ink = style::Role::text_muted;
  bool operator==(const CallNote&) const = default;
};

// From the matched job when there is one, else from the call's message when the call did not
// simply succeed.
std::optional<CallNote> call_note(const api::CallEvent& call, const api::ActivityJob* job);

struct CallRowModel {
  api::CallEvent call;
  std::optional<api::ActivityJob> job;
  Glyph glyph;
  std::optional<QString> chip;
  // For the detail, shown also when the row has no chip.
  std::optional<std::string> project_label;
  std::string when;
  std::string duration;
  std::optional<CallNote> note;
  bool expanded = false;
  bool raw_open = false;
  // Arrived after the list was opened: the row plays its highlight once.
  bool fresh = false;
  // How long ago the call started, for the open detail only.
  std::string started_ago;
  bool operator==(const CallRowModel&) const = default;
};

struct CallRowFlags {
  bool expanded = false;
  bool raw_open = false;
  bool fresh = false;
};

CallRowModel call_row_model(const api::CallEvent& call, const std::optional<QString>& chip,
                            const std::optional<std::string>& project_label,
                            const std::vector<api::ActivityJob>* jobs, CallRowFlags flags,
                            std::int64_t now_ms);

// The row "call-<id>" in its block, with the detail below it while open.
QWidget* render_call_row(const CallRowModel& model,
                         const std::shared_ptr<const CallRowContext>& context);

// Brings a block from one model to another in place: the row's cells change, the detail is
// added, replaced or removed. False when the row shows another command and is built anew.
bool update_call_row(QWidget* block, const CallRowModel& from, const CallRowModel& to,
                     const std::shared_ptr<const CallRowContext>& context);

// The header of one time group: its label and how many calls of the page it holds.
QWidget* time_group_header(const QString& label, std::size_t count, bool first);

}  // namespace halvane::ui::parts
