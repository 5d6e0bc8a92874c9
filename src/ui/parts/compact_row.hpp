#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/activity.hpp"
#include "ui/parts/call_look.hpp"

class QWidget;

namespace halvane::ui::parts {

class CallRowFrame;

// Everything one of the home page's recent calls shows.
struct CompactCallModel {
  api::CallEvent call;
  Glyph glyph;
  std::optional<QString> chip;
  // How long ago it started, and how long it ran (a running call: so far).
  std::string when;
  std::string duration;
  bool first = false;
  bool operator==(const CompactCallModel&) const = default;
};

CompactCallModel compact_call_model(const api::CallEvent& call, std::int64_t now_ms,
                                    const std::optional<QString>& chip,
                                    const std::vector<api::ActivityJob>* jobs, bool first);

// "call-c-<id>". The caller wires its click.
CallRowFrame* render_compact_call_row(const CompactCallModel& model);

// Brings a row from one model to another in place while it shows the same command (a call that
// runs, ends or moves down the list); false when it has to be built anew.
bool update_compact_call_row(QWidget* row, const CompactCallModel& from,
                             const CompactCallModel& to);

}  // namespace halvane::ui::parts
