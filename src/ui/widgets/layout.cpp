/*
 * Assembles list and section widgets from the kit's labels, boxes and layouts. The builders return
 * them without a parent, so the caller owns them until they are placed in a parent's layout. A
 * list row takes two steps: list_row gives the frame and its padding, and list_row_body the
 * content to add to it.
 */
#include "ui/widgets/layout.hpp"

#include <QLabel>

#include "ui/style/font.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/progress.hpp"
#include "ui/widgets/wrap_row.hpp"

namespace widgets {

widgets::ProgressBar* progress_bar(const QString& id, std::optional<float> percent) {
  return new widgets::ProgressBar(id, percent);
}

QWidget* section_title(const QString& title) {
  auto* row = new QWidget;
  auto* layout = widgets::hbox(row, 12, {0, 0, 0, 12});
  QLabel* label = widgets::plain_label(title);
  style::set_face(label, {14, 600});
  widgets::set_ink(label, style::Role::text);
  widgets::grows(label);
  layout->addWidget(label, 1, Qt::AlignVCenter);
  return row;
}

widgets::Box* list_row(const QString& id, bool first) {
  auto* row = new widgets::Box;
  row->setObjectName(id);
  row->setMinimumHeight(58);
  widgets::hbox(row, 12);
  // Needs the layout installed just above, whose margins it sets.
  set_list_row_first(row, first);
  return row;
}

QWidget* list_row_body(QWidget* texts, QWidget* trailing) {
  auto* body = new QWidget;
  auto* wrap = new WrapRow(body, 12, 8);
  wrap->add(texts);
  wrap->add(trailing, true);
  grows(body);
  return body;
}

void set_list_row_first(widgets::Box* row, bool first) {
  // Starts from the current look, so that only the border changes and everything else set on the
  // row stays.
  widgets::BoxLook look = row->look();
  look.border = first ? std::nullopt : std::optional<style::Ink>(style::Role::border);
  look.border_sides = first ? widgets::kAllSides : widgets::kTop;
  row->set_look(std::move(look));
  // The rule takes the first pixel row.
  row->layout()->setContentsMargins(20, first ? 12 : 13, 20, 12);
}

QLabel* group_label(const QString& label, bool alert) {
  QLabel* text = widgets::plain_label(label);
  style::set_face(text, {12, 600});
  // 12 px above and 6 below keep the label nearer to what follows it.
  text->setContentsMargins(0, 12, 0, 6);
  widgets::set_ink(text, alert ? style::Role::err : style::Role::text_muted);
  return text;
}

}  // namespace widgets
