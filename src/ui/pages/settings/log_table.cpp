#include "ui/pages/settings/log_table.hpp"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/style/font.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/layout.hpp"

namespace halvane::ui::pages::settings {
namespace {

QLabel* cut_label(const QString& text) {
  QLabel* label = widgets::plain_label(text);
  label->setWordWrap(false);
  return label;
}

}  // namespace

QWidget* table_row(const std::vector<TableCell>& cells, bool header, bool last) {
  widgets::BoxLook look;
  if (!last) {
    look.border = style::Role::border;
    look.border_sides = widgets::kBottom;
  }
  auto* row = new widgets::Box(look);
  row->setFont(style::font_px(header ? 12 : 12.5));
  auto* layout = widgets::hbox(row, 10, {0, header ? 8 : 9, 0, header ? 8 : 9});
  for (const TableCell& cell : cells) {
    if (auto* label = qobject_cast<QLabel*>(cell.content)) {
      widgets::set_ink(label, header ? style::Role::text_muted : style::Role::text);
    }
    if (cell.width > 0) {
      cell.content->setFixedWidth(cell.width);
      layout->addWidget(cell.content, 0, Qt::AlignVCenter);
    } else {
      // Ignored: the cell takes its share whatever its text's width, and cuts the text.
      cell.content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      layout->addWidget(cell.content, 1);
    }
  }
  return row;
}

QWidget* cell_text(const QString& text) { return cut_label(text); }

QWidget* cell_mono(const QString& text) {
  QLabel* label = cut_label(text);
  label->setFont(style::mono_font(12));
  return label;
}

}  // namespace halvane::ui::pages::settings
