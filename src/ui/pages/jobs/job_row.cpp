/*
 * Draws one row of the job list and refreshes it in place where possible. `render_job_row`
 * assembles the frame, status, texts, elapsed time and, for a running job, a stop button.
 * `update_job_row` finds the changeable parts again by object name, and refuses when the change
 * needs a new row. The frame turns a left click into a signal that toggles the selection, and the
 * stop button's description is shared with the detail pane.
 */
#include "ui/pages/jobs/job_row.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "ui/style/font.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/elided_label.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"

namespace halvane::ui::pages::jobs {
namespace {

using style::Role;
using widgets::qs;

// Given to the labels when a row is built and used by `update_job_row` to find them, so both sides
// must use the same names.
constexpr const char* kMetaId = "job-meta";
constexpr const char* kElapsedId = "job-elapsed";
constexpr int kStatusColumn = 68;

// Job "7" gives "stop-7". The same function names the button and looks it up.
QString stop_id(const std::string& job_id) { return qs("stop-" + job_id); }

widgets::ElidedLabel* line(const std::string& text, const char* id) {
  auto* label = new widgets::ElidedLabel(qs(text));
  label->setObjectName(id);
  widgets::grows(label);
  return label;
}

QWidget* status_column(const JobRowModel& m) {
  auto* column = new QWidget;
  // At least the column's width; a longer label widens it rather than being cut.
  column->setMinimumWidth(kStatusColumn);
  widgets::hbox(column)->addWidget(widgets::status_pill(qs(m.status_label), m.tone, true), 0,
                                   Qt::AlignLeft | Qt::AlignVCenter);
  return column;
}

QWidget* text_column(const JobRowModel& m) {
  auto* column = new QWidget;
  widgets::grows(column);
  auto* layout = widgets::vbox(column, 1);
  widgets::ElidedLabel* title = line(m.title, "job-title");
  // A title taken from the job's summary is set like code; a substitute title gets the ordinary
  // face in a muted ink.
  if (m.command_title) {
    style::set_face(title, style::mono_face(12.5, QFont::Medium));
    widgets::set_ink(title, Role::text);
  } else {
    style::set_face(title, {});
    widgets::set_ink(title, Role::text_muted);
  }
  layout->addWidget(title);
  widgets::ElidedLabel* meta = line(m.meta, kMetaId);
  style::set_face(meta, {12});
  widgets::set_ink(meta, Role::text_muted);
  layout->addWidget(meta);
  return column;
}

QLabel* elapsed_label(const std::string& text) {
  QLabel* label = widgets::plain_label(qs(text));
  label->setObjectName(kElapsedId);
  style::set_face(label, {12});
  widgets::set_ink(label, Role::text_muted);
  return label;
}

widgets::BtnEl row_stop(const JobRowModel& m, const JobRowLinks& links) {
  return stop_button_el(stop_id(m.job.job_id), "终止", true, m.job, m.stopping, links.stop);
}

// What only a new row can show: another status, title or stop button.
bool same_face(const JobRowModel& a, const JobRowModel& b) {
  // The id counts because the click handler holds it from the row's creation. `running` counts
  // because the stop button is added only at creation, so a row cannot gain or lose it later.
  return a.job.job_id == b.job.job_id && a.status_label == b.status_label && a.tone == b.tone &&
         a.title == b.title && a.command_title == b.command_title && a.running == b.running;
}

}  // namespace

JobRowFrame::JobRowFrame(const QString& id, bool first, bool selected) {
  setObjectName(id);
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(58);
  // The layout has to exist from here on: `render_job_row` fetches it back to fill the row.
  widgets::hbox(this, 12);
  set_state(first, selected);
}

void JobRowFrame::set_state(bool first, bool selected) {
  // Starts from the present look, so settings other than the two fills and the bar survive. A
  // selected row drops its hover fill, which keeps the accent tint under the pointer.
  widgets::BoxLook look = this->look();
  look.fill = selected ? std::optional(widgets::Fill{Role::accent_soft}) : std::nullopt;
  look.hover_fill = selected ? std::nullopt : std::optional(widgets::Fill{Role::hover});
  look.left_bar = selected ? std::optional<style::Ink>(Role::accent) : std::nullopt;
  set_look(std::move(look));
  widgets::set_list_row_first(this, first);
}

void JobRowFrame::mouseReleaseEvent(QMouseEvent* event) {
  // Decided before the base handler runs. Pressing on the row and letting go outside it is no
  // click, and neither is another mouse button.
  const bool click =
      event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  Box::mouseReleaseEvent(event);
  // A click may end the row (its page left, its list redrawn): nothing of it is touched after.
  if (click) emit clicked();
}

widgets::BtnEl stop_button_el(const QString& id, const QString& label, bool small,
                              const api::ActivityJob& job, bool stopping,
                              const std::function<void(const api::ActivityJob&)>& stop) {
  // The handler owns copies of the callback and the job record, so it does not depend on the model
  // it was built from. The record is the one drawn, even if the list has changed since.
  return widgets::BtnEl(id, label)
      .icon(style::Icon::stop)
      .kind(widgets::BtnKind::Danger)
      .small(small)
      .disabled(stopping)
      .on_click([stop, job] { stop(job); });
}

QWidget* render_job_row(const JobRowModel& m, const JobRowLinks& links) {
  auto* row = new JobRowFrame(qs("job-" + m.job.job_id), m.first, m.selected);
  // The frame's constructor made this a horizontal layout, which the unchecked cast relies on.
  auto* layout = static_cast<QHBoxLayout*>(row->layout());
  layout->addWidget(status_column(m), 0, Qt::AlignVCenter);
  // Only the text column stretches, so long titles give way to the status, the time and the
  // button.
  layout->addWidget(text_column(m), 1, Qt::AlignVCenter);
  layout->addWidget(elapsed_label(m.elapsed), 0, Qt::AlignVCenter);
  if (m.running) layout->addWidget(row_stop(m, links).render(), 0, Qt::AlignVCenter);
  // The id and callback are copied, as the model may be gone by the time of a click. With the row
  // as context, the connection ends with it.
  QObject::connect(row, &JobRowFrame::clicked, row,
                   [toggle = links.toggle, id = m.job.job_id] { toggle(id); });
  return row;
}

bool update_job_row(QWidget* row, const JobRowModel& from, const JobRowModel& to,
                    const JobRowLinks& links) {
  // False leaves the row untouched and tells the caller to build another.
  if (!same_face(from, to)) return false;
  // Valid only for a widget that came from `render_job_row`.
  auto* frame = static_cast<JobRowFrame*>(row);
  frame->set_state(to.first, to.selected);
  frame->findChild<widgets::ElidedLabel*>(kMetaId)->set_full_text(qs(to.meta));
  frame->findChild<QLabel*>(kElapsedId)->setText(qs(to.elapsed));
  // The labels above are in every row, but the button is there only for a running job. `set_el`
  // gives it the current record and disabled state.
  if (auto* stop = frame->findChild<widgets::Button*>(stop_id(to.job.job_id))) {
    stop->set_el(row_stop(to, links));
  }
  return true;
}

}  // namespace halvane::ui::pages::jobs
