/*
 * Builds the cells of a call's row and later changes them in place. CallRowFrame supplies the
 * clickable frame and the horizontal layout that holds the glyph; update_call_cells finds the
 * time, duration, title and glyph again by object name. Those names are therefore the link between
 * making a cell and updating it, and both sides take their colours from the same ink functions so
 * that they agree. A glyph is swapped for a new widget, while the other cells keep theirs.
 */
#include "ui/parts/call_cells.hpp"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "text/masking.hpp"
#include "ui/parts/call_look.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/elided_label.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/replace_widget.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"

namespace halvane::ui::parts {
namespace {

using style::Role;
using text::Tone;
using widgets::Box;
using widgets::BoxLook;
using widgets::Fill;

// The category's colour goes down the left edge of a row.
widgets::BoxLook row_frame_look(bool first, style::Ink stripe) {
  BoxLook look;
  look.hover_fill = Fill{Role::hover};
  look.left_bar = stripe;
  // Rows after the first carry the dividing line on their top edge. set_first reads a missing
  // border as "first", so the border must depend on nothing else.
  if (!first) {
    look.border = Role::border;
    look.border_sides = widgets::kTop;
  }
  return look;
}

// A time cell's text changes every second; at a fixed size that never lays out the page again.
void fix_size(QWidget* cell, int width) { cell->setFixedSize(width, cell->sizeHint().height()); }

widgets::ElidedLabel* line(const QString& text, Role ink, double px) {
  auto* label = new widgets::ElidedLabel(text);
  style::set_face(label, {px});
  widgets::set_ink(label, ink);
  return label;
}

// With no default branch, a compiler can warn when Tone gains a value. Info and Neutral share the
// muted colour, just as glyph_fill gives both the same raised fill.
Role glyph_colour(Tone tone) {
  switch (tone) {
    case Tone::Ok:
      return Role::ok;
    case Tone::Warn:
      return Role::warn;
    case Tone::Err:
      return Role::err;
    case Tone::Info:
    case Tone::Neutral:
      break;
  }
  return Role::text_muted;
}

Role glyph_fill(Tone tone) {
  return tone == Tone::Info || tone == Tone::Neutral ? Role::raised : style::tone_soft(tone);
}

}  // namespace

CallRowFrame::CallRowFrame(const QString& id, text::CallCategory category, bool compact, bool first)
    : Box(row_frame_look(first, category_colours(category).stripe)) {
  setObjectName(id);
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(compact ? 40 : 42);
  // update_call_cells casts this layout to QBoxLayout when it replaces the glyph, so it has to
  // stay a box layout.
  widgets::hbox(this, 10, compact ? QMargins{18, 7, 18, 7} : QMargins{16, 8, 16, 8});
}

// The row does not store whether it is first but reads it back from its look. The stripe is
// carried over from the old look, where row_frame_look has set it, so the category is not needed
// again.
void CallRowFrame::set_first(bool first) {
  const bool was_first = !look().border;
  if (was_first == first) return;
  set_look(row_frame_look(first, *look().left_bar));
}

void CallRowFrame::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the widget that took the press, even from outside it, so the rect test
  // drops a press that was dragged off the row.
  const bool click =
      event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  Box::mouseReleaseEvent(event);
  // A click may end the row (its page left, its list redrawn): nothing of it is touched after.
  if (click) emit clicked();
}

Chevron::Chevron(int px, bool open) : px_(px), open_(open) {
  setFixedSize(px, px);
  // Clicks on the chevron go through to the widget beneath it, so it does not leave a dead spot in
  // a clickable row.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Both states have the same size, so a repaint is enough and no layout is needed.
void Chevron::set_open(bool open) {
  if (open == open_) return;
  open_ = open;
  update();
}

// The colour is looked up at each paint, so a repaint after a theme change shows the new one.
void Chevron::paintEvent(QPaintEvent*) {
  const QPixmap pixmap =
      style::icon_pixmap(style::Icon::chevron, style::to_qcolor(style::pal()[Role::text_muted]),
                         px_, devicePixelRatioF());
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // With the origin at the centre the chevron turns about its middle. For px_ 12 the origin is (6,
  // 6) and the pixmap starts at (-6, -6), so it covers 0 to 12 in both states; 90 degrees turns it
  // clockwise.
  painter.translate(px_ / 2.0, px_ / 2.0);
  if (open_) painter.rotate(90);
  painter.drawPixmap(QPointF(-px_ / 2.0, -px_ / 2.0), pixmap);
}

Role call_time_ink(bool running) { return running ? Role::text_muted : Role::text_faint; }

Role call_duration_ink(bool running) { return running ? Role::info_text : Role::text_muted; }

Role call_title_ink(const api::CallEvent& call) {
  // The tool name that stands in for a missing summary is faint whatever the call's state.
  if (call.summary.empty()) return Role::text_faint;
  return api::call_state_of(call) == api::CallState::Error ? Role::err_text : Role::text;
}

QWidget* call_time_cell(const QString& when, bool running) {
  auto* cell = line(when, call_time_ink(running), 11.5);
  cell->setObjectName(kCallWhenId);
  // line() has set the face by now, so the height taken from the size hint fits the 11.5 text.
  fix_size(cell, 76);
  return cell;
}

// Both forms measure 18 by 18, so going from spinner to icon does not shift the row. The id is on
// the outer widget, because that is the one update_call_cells replaces.
QWidget* call_status_glyph(const QString& id, const Glyph& glyph) {
  if (glyph.spinner) {
    auto* holder = new QWidget;
    holder->setObjectName(id);
    holder->setFixedSize(18, 18);
    widgets::hbox(holder)->addWidget(widgets::spinner(id, Role::info, 16), 0, Qt::AlignCenter);
    return holder;
  }
  BoxLook look;
  look.fill = Fill{glyph_fill(glyph.tone)};
  look.radius = widgets::kRound;
  auto* circle = new Box(look);
  circle->setObjectName(id);
  circle->setFixedSize(18, 18);
  widgets::hbox(circle)->addWidget(widgets::icon(glyph.icon, glyph_colour(glyph.tone), 11), 0,
                                   Qt::AlignCenter);
  return circle;
}

QWidget* call_kind_pill(std::string_view kind) {
  const text::CallKindLabel label = text::call_kind_label(kind);
  const CategoryColours colours = category_colours(label.category);
  BoxLook look;
  look.fill = Fill{colours.pill_fill};
  look.border = colours.pill_border;
  look.radius = 6;
  auto* pill = new Box(look);
  pill->setFixedHeight(20);
  pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* layout = widgets::hbox(pill, 4, {7, 0, 7, 0});
  layout->addWidget(widgets::icon(kind_icon(kind), colours.pill_text, 12), 0, Qt::AlignVCenter);
  // A string_view need not end in a null byte, so the length is passed along.
  QLabel* text =
      widgets::plain_label(QString::fromUtf8(label.label.data(), qsizetype(label.label.size())));
  style::set_face(text, {11.5, 500});
  widgets::set_ink(text, colours.pill_text);
  layout->addWidget(text, 0, Qt::AlignVCenter);
  // The pill follows the width of its text, while this column is fixed at 62, so the next cell
  // starts at the same place whatever the kind.
  auto* column = new QWidget;
  column->setFixedWidth(62);
  widgets::hbox(column)->addWidget(pill, 0, Qt::AlignLeft | Qt::AlignVCenter);
  return column;
}

QWidget* render_command_line(const api::CallEvent& call) {
  auto* row = new QWidget;
  auto* layout = widgets::hbox(row);
  const std::string_view prompt = command_prompt(call.kind);
  // A kind without a prompt gets neither the mark nor the gap of 7 after it.
  if (!prompt.empty()) {
    QLabel* mark = widgets::plain_label(QString::fromUtf8(prompt.data(), qsizetype(prompt.size())));
    style::set_face(mark, style::mono_face(12.5, QFont::DemiBold));
    widgets::set_ink(mark, Role::accent);
    mark->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(mark, 0, Qt::AlignVCenter);
    layout->addSpacing(7);
  }
  const bool has_summary = !call.summary.empty();
  const Role ink = call_title_ink(call);
  // The tool name stands in for an empty summary. Otherwise mask_secrets sees the summary as the
  // call gave it, and one_line works on the masked text.
  auto* text = new widgets::ElidedLabel(
      QString::fromStdString(has_summary ? one_line(text::mask_secrets(call.summary)) : call.tool));
  text->setObjectName("call-title");
  style::set_face(text, style::mono_face(12.5));
  widgets::set_ink(text, ink);
  // The label grows inside the row and the row inside its parent, so the title gets the free width
  // and is elided when that is too little.
  widgets::grows(text);
  layout->addWidget(text, 1, Qt::AlignVCenter);
  widgets::grows(row);
  return row;
}

QWidget* project_chip(const std::optional<QString>& chip) {
  // A call without a chip still yields a widget, of no size, so the caller can add the result
  // without a case of its own.
  if (!chip) {
    auto* none = new QWidget;
    none->setFixedSize(0, 0);
    return none;
  }
  BoxLook look;
  look.fill = Fill{Role::raised};
  look.border = Role::border;
  look.radius = 6;
  auto* box = new Box(look);
  box->setObjectName("call-chip");
  box->setMaximumWidth(150);
  // The chip is as wide as its text up to 150 and may be made narrower; the label inside is then
  // elided.
  box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  widgets::hbox(box, 0, {8, 1, 8, 1})->addWidget(line(*chip, Role::text_muted, 11.5));
  return box;
}

QWidget* call_duration_cell(const QString& duration, bool running) {
  auto* cell = line(duration, call_duration_ink(running), 12);
  cell->setObjectName(kCallDurationId);
  // Right-aligned within the fixed 64, so the text keeps its right edge as it gets longer.
  cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  fix_size(cell, 64);
  return cell;
}

// The row must already hold the time, duration and title cells, as the lookups are used without a
// null test. The title's text and the kind pill stay as they were built; the time and duration
// texts, the inks and, if given, the glyph follow the call.
void update_call_cells(CallRowFrame* row, const api::CallEvent& call, const QString& when,
                       const QString& duration, const QString& glyph_id,
                       const std::optional<Glyph>& changed_glyph) {
  const bool running = api::call_running(call);
  auto* time = row->findChild<widgets::ElidedLabel*>(kCallWhenId);
  time->set_full_text(when);
  widgets::set_ink(time, call_time_ink(running));
  auto* length = row->findChild<widgets::ElidedLabel*>(kCallDurationId);
  length->set_full_text(duration);
  widgets::set_ink(length, call_duration_ink(running));
  widgets::set_ink(row->findChild<QWidget*>("call-title"), call_title_ink(call));
  // Without a changed glyph the old widget stays, so a spinner is not rebuilt each time the texts
  // are refreshed.
  if (!changed_glyph) return;
  // The search covers direct children only, because the spinner is created with the same id one
  // level down and the row's layout holds its holder, not the spinner.
  widgets::replace_in_layout(static_cast<QBoxLayout*>(row->layout()),
                             row->findChild<QWidget*>(glyph_id, Qt::FindDirectChildrenOnly),
                             call_status_glyph(glyph_id, *changed_glyph));
}

}  // namespace halvane::ui::parts
