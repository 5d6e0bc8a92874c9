/*
 * Builds the recurring rows and blocks of a page from labels, boxes and Qt layouts: headers,
 * settings, key and value lists, form fields and empty states. The functions create fresh widgets
 * without a parent and return them; the caller places them, and a widget handed in becomes a child
 * of the row whose layout takes it. Optional parts bring their own spacing, so a missing one
 * leaves no gap.
 */
#include "ui/widgets/rows.hpp"

#include <QGridLayout>
#include <QLabel>

#include "ui/style/font.hpp"
#include "ui/widgets/beside_or_below.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/icon_view.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/text.hpp"

namespace widgets {
namespace {

using widgets::Box;
using widgets::BoxLook;
using widgets::Fill;

QLabel* text_label(const QString& text, style::Role ink, const style::Face& face) {
  QLabel* label = widgets::inked_label(text, face, ink);
  label->setWordWrap(true);
  return label;
}

// The look of both icon tiles; the corner radius goes with the tile's size, 14 for 48 px and 10
// for 36 px.
BoxLook tile_look(double radius) {
  BoxLook look;
  look.fill = Fill{style::Role::accent_soft, style::Role::raised};
  look.border = style::Role::border;
  look.radius = radius;
  return look;
}

// A row that separates itself from its neighbour by a 1 px line on one side, or none.
Box* ruled_row(unsigned side, bool ruled) {
  BoxLook look;
  if (ruled) {
    look.border = style::Role::border;
    look.border_sides = side;
  }
  return new Box(look);
}

// Wrapping text centred in its row. A word-wrapped label placed with an alignment gets only its
// one-line width and is clipped, so it fills a row between two stretches instead.
QWidget* centred(QLabel* label, int max_width) {
  label->setAlignment(Qt::AlignHCenter);
  label->setMaximumWidth(max_width);
  label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* row = new QWidget;
  auto* layout = widgets::hbox(row);
  layout->addStretch(1);
  // The large factor lets the label take nearly all the width until its maximum stops it; the
  // stretches share the rest. In a row of 800 px, a label limited to 420 px has 190 px on each
  // side.
  layout->addWidget(label, 1000);
  layout->addStretch(1);
  return row;
}

QWidget* header_column(const QString& title, const std::optional<QString>& subtitle) {
  auto* column = new QWidget;
  auto* layout = widgets::vbox(column);
  layout->addWidget(text_label(title, style::Role::text, {23, 650}));
  if (subtitle) {
    layout->addSpacing(5);
    layout->addWidget(text_label(*subtitle, style::Role::text_muted, {13}));
  }
  widgets::grows(column);
  return column;
}

}  // namespace

QWidget* page_header(const QString& title, const std::optional<QString>& subtitle) {
  auto* header = new QWidget;
  widgets::hbox(header, 0, {0, 0, 0, 20})
      ->addWidget(header_column(title, subtitle), 1, Qt::AlignTop);
  return header;
}

QWidget* page_header_actions(const QString& title, const std::optional<QString>& subtitle,
                             QWidget* actions) {
  auto* holder = new QWidget;
  // Fixed in both directions, the holder stays at its size hint instead of stretching with the
  // header.
  holder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  widgets::hbox(holder, 8)->addWidget(actions, 0, Qt::AlignVCenter);
  auto* header = new BesideOrBelow(header_column(title, subtitle), holder, 16, Qt::AlignTop);
  header->layout()->setContentsMargins(0, 0, 0, 20);
  return header;
}

Box* setting_row(const QString& title, const std::optional<QString>& description, QWidget* control,
                 bool first) {
  // The line stands above every row but the first, so n rows show n - 1 lines, none at the outer
  // edges.
  Box* row = ruled_row(widgets::kTop, !first);
  auto* layout = widgets::hbox(row, 16, {0, 12, 0, 12});
  auto* column = new QWidget;
  auto* column_layout = widgets::vbox(column);
  column_layout->addWidget(text_label(title, style::Role::text, {14, 500}));
  if (description) {
    column_layout->addSpacing(2);
    column_layout->addWidget(hint(*description));
  }
  widgets::grows(column);
  layout->addWidget(column, 1, Qt::AlignVCenter);
  layout->addWidget(control, 0, Qt::AlignVCenter);
  return row;
}

Box* kv_row(const QString& label, QWidget* value, bool last) {
  // Here the line is below, so the last row is the one without it, the reverse of setting_row.
  Box* row = ruled_row(widgets::kBottom, !last);
  auto* layout = widgets::hbox(row, 16, {0, 10, 0, 10});
  QLabel* key = widgets::plain_label(label);
  style::set_face(key, {13});
  widgets::set_ink(key, style::Role::text_muted);
  // The key keeps its natural width and the holder, with stretch 1, takes all that is left.
  key->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  layout->addWidget(key, 0, Qt::AlignVCenter);
  // The holder fills that space so that the value can keep its own width at the right end.
  auto* holder = new QWidget;
  holder->setMinimumWidth(0);
  widgets::hbox(holder)->addWidget(value, 0, Qt::AlignRight | Qt::AlignVCenter);
  layout->addWidget(holder, 1, Qt::AlignVCenter);
  return row;
}

QWidget* kv_rows(const std::vector<std::pair<QString, QWidget*>>& rows) {
  auto* column = new QWidget;
  auto* layout = widgets::vbox(column);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Of three rows, only i = 2 satisfies i + 1 == 3 and goes without the line. An empty list
    // yields an empty column.
    layout->addWidget(kv_row(rows[i].first, rows[i].second, i + 1 == rows.size()));
  }
  return column;
}

QWidget* toolbar_row(QWidget* child) {
  auto* row = new QWidget;
  widgets::hbox(row, 12, {0, 0, 0, 12})->addWidget(child, 0, Qt::AlignVCenter);
  return row;
}

QWidget* form_field(const QString& label, QWidget* input, const std::optional<QString>& hint_text) {
  auto* field = new QWidget;
  auto* layout = widgets::vbox(field, 6);
  layout->addWidget(field_label(label));
  layout->addWidget(input);
  if (hint_text) layout->addWidget(hint(*hint_text));
  return field;
}

QLabel* field_label(const QString& text) { return text_label(text, style::Role::text, {13, 500}); }

// Both fields share one grid with labels in row 0, inputs in row 1 and hints in row 2, so the
// inputs line up even when only one side has a hint or a label wraps onto a second line.
QWidget* form_field_pair(const FormField& left, const FormField& right, int gap) {
  auto* row = new QWidget;
  auto* grid = new QGridLayout(row);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(gap);
  grid->setVerticalSpacing(6);
  int column = 0;
  for (const FormField* field : {&left, &right}) {
    QLabel* label = field_label(field->label);
    // Bottom alignment keeps a one-line label next to its input when the neighbour's label takes
    // two lines.
    label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(label, 0, column);
    grid->addWidget(field->input, 1, column);
    if (field->hint) {
      QLabel* hint_label = hint(*field->hint);
      hint_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      grid->addWidget(hint_label, 2, column);
    }
    grid->setColumnStretch(column++, 1);
  }
  return row;
}

QWidget* empty_state(const QString& message) {
  auto* box = new QWidget;
  QLabel* label = text_label(message, style::Role::text_muted, {13});
  label->setAlignment(Qt::AlignCenter);
  widgets::hbox(box, 0, {24, 24, 24, 24})->addWidget(label, 1, Qt::AlignCenter);
  return box;
}

// `action` may be null, and then neither it nor the 14 px above it is added.
QWidget* empty_hero(style::Icon glyph, const QString& title,
                    const std::optional<QString>& description, QWidget* action) {
  auto* hero = new QWidget;
  auto* layout = widgets::vbox(hero, 0, {24, 36, 24, 36});
  auto* tile = new Box(tile_look(14));
  tile->setFixedSize(48, 48);
  widgets::hbox(tile)->addWidget(icon(glyph, style::Role::accent, 22), 0, Qt::AlignCenter);
  layout->addWidget(tile, 0, Qt::AlignHCenter);
  layout->addSpacing(12);
  QLabel* heading = text_label(title, style::Role::text, {14, 600});
  // QWIDGETSIZE_MAX is Qt's value for no limit, so the title may use the whole row, while the
  // description below wraps at 420 px.
  layout->addWidget(centred(heading, QWIDGETSIZE_MAX));
  if (description) {
    layout->addSpacing(4);
    layout->addWidget(centred(text_label(*description, style::Role::text_muted, {13}), 420));
  }
  if (action) {
    layout->addSpacing(14);
    layout->addWidget(action, 0, Qt::AlignHCenter);
  }
  return hero;
}

widgets::IconView* icon(style::Icon glyph, style::Ink ink, int px) {
  return new widgets::IconView(glyph, std::move(ink), px);
}

Box* icon_tile(style::Icon glyph) {
  auto* tile = new Box(tile_look(10));
  tile->setFixedSize(36, 36);
  widgets::hbox(tile)->addWidget(icon(glyph, style::Role::accent, 18), 0, Qt::AlignCenter);
  return tile;
}

}  // namespace widgets
