/*
 * Turns a call event into a model of ready display texts and a glyph, builds the home page's row
 * from that model, and later patches the row from one model to the next. All time arithmetic
 * happens while the model is made, so a running call's row moves on only when a model with a later
 * now_ms is applied.
 */
#include "ui/parts/compact_row.hpp"

#include <QHBoxLayout>

#include "text/time_texts.hpp"
#include "ui/parts/call_cells.hpp"
#include "ui/widgets/flex.hpp"

namespace halvane::ui::parts {

CompactCallModel compact_call_model(const api::CallEvent& call, std::int64_t now_ms,
                                    const std::optional<QString>& chip,
                                    const std::vector<api::ActivityJob>* jobs, bool first) {
  const bool running = api::call_running(call);
  // A running call is measured from ts_ms to now_ms; its own duration_ms counts only once it has
  // ended.
  return {call,
          call_glyph(call, matched_job(call, jobs)),
          chip,
          text::ago_text(call.ts_ms, now_ms),
          text::duration_ms_text(running ? text::elapsed_ms(call.ts_ms, now_ms) : call.duration_ms),
          first};
}

CallRowFrame* render_compact_call_row(const CompactCallModel& m) {
  const api::CallEvent& call = m.call;
  const QString id = QString::number(call.id);
  auto* row =
      new CallRowFrame("call-c-" + id, text::call_kind_label(call.kind).category, true, m.first);
  // The cast is unchecked and relies on CallRowFrame having a QHBoxLayout.
  auto* layout = static_cast<QHBoxLayout*>(row->layout());
  const bool running = api::call_running(call);
  layout->addWidget(call_time_cell(QString::fromStdString(m.when), running), 0, Qt::AlignVCenter);
  layout->addWidget(call_status_glyph("glyph-c-" + id, m.glyph), 0, Qt::AlignVCenter);
  layout->addWidget(call_kind_pill(call.kind), 0, Qt::AlignVCenter);
  auto* middle = new QWidget;
  // Only this cell gets stretch, so spare width goes to the command.
  widgets::hbox(middle)->addWidget(render_command_line(call), 1, Qt::AlignVCenter);
  widgets::grows(middle);
  layout->addWidget(middle, 1, Qt::AlignVCenter);
  layout->addWidget(project_chip(m.chip), 0, Qt::AlignVCenter);
  layout->addWidget(call_duration_cell(QString::fromStdString(m.duration), running), 0,
                    Qt::AlignVCenter);
  return row;
}

bool update_compact_call_row(QWidget* row, const CompactCallModel& from,
                             const CompactCallModel& to) {
  const api::CallEvent& call = to.call;
  // Checked before the frame is touched, so a refused row stays as it was. The chip has no
  // in-place update here.
  if (!shows_same_command(from.call, call) || from.chip != to.chip) return false;
  auto* frame = static_cast<CallRowFrame*>(row);
  frame->set_first(to.first);
  // The glyph name must match the one given at building; nullopt means the glyph did not change.
  update_call_cells(frame, call, QString::fromStdString(to.when),
                    QString::fromStdString(to.duration), "glyph-c-" + QString::number(call.id),
                    from.glyph != to.glyph ? std::optional(to.glyph) : std::nullopt);
  return true;
}

}  // namespace halvane::ui::parts
