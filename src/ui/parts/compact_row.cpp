#include "ui/parts/compact_row.hpp"

#include <QHBoxLayout>

#include "ui/parts/call_cells.hpp"
#include "ui/parts/call_look.hpp"
#include "ui/widgets/flex.hpp"

namespace halvane::ui::parts {

CallRowFrame* render_compact_call_row(const api::CallEvent& call, std::int64_t now_ms,
                                      const std::optional<QString>& chip,
                                      const std::vector<api::ActivityJob>* jobs, bool first) {
  const QString id = QString::number(call.id);
  auto* row =
      new CallRowFrame("call-c-" + id, text::call_kind_label(call.kind).category, true, first);
  auto* layout = static_cast<QHBoxLayout*>(row->layout());
  const bool running = call.state == "running";
  layout->addWidget(call_time_cell(call.ts_ms, now_ms, running), 0, Qt::AlignVCenter);
  layout->addWidget(call_status_glyph("glyph-c-" + id, call, matched_job(call, jobs)), 0,
                    Qt::AlignVCenter);
  layout->addWidget(call_kind_pill(call.kind), 0, Qt::AlignVCenter);
  auto* middle = new QWidget;
  widgets::hbox(middle)->addWidget(render_command_line(call), 1, Qt::AlignVCenter);
  widgets::grows(middle);
  layout->addWidget(middle, 1, Qt::AlignVCenter);
  layout->addWidget(project_chip(chip), 0, Qt::AlignVCenter);
  layout->addWidget(call_duration_cell(call, now_ms), 0, Qt::AlignVCenter);
  return row;
}

}  // namespace halvane::ui::parts
