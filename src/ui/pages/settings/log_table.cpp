#include "ui/pages/settings/log_table.hpp"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/style/font.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/elided_label.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/layout.hpp"

namespace halvane::ui::pages::settings {
namespace {

// A shared column's part of the width, weighed against the fixed columns' widths.
constexpr int kShareStretch = 120;

QLabel* cut_label(const QString& text, const style::Face& face) {
  auto* label = new widgets::ElidedLabel(text);
  style::set_face(label, face);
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
  auto* layout = widgets::hbox(row, 10, {0, header ? 8 : 9, 0, header ? 8 : 9});
  for (const TableCell& cell : cells) {
    if (auto* label = qobject_cast<QLabel*>(cell.content)) {
      widgets::set_ink(label, header ? style::Role::text_muted : style::Role::text);
    }
    // Every cell takes its share whatever it holds, so the columns line up from row to row, and
    // ends a text that does not fit in "…"; a fixed column keeps its width while the row has
    // room and narrows with the others in a narrow window, so that no column is squeezed to a
    // letter or two.
    cell.content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (cell.width > 0) cell.content->setMaximumWidth(cell.width);
    if (cell.keeps_width) cell.content->setMinimumWidth(cell.width);
    layout->addWidget(cell.content, cell.width > 0 ? cell.width : kShareStretch);
  }
  return row;
}

QWidget* cell_head(const QString& text) { return cut_label(text, {12}); }

QWidget* cell_text(const QString& text) { return cut_label(text, {12.5}); }

QWidget* cell_mono(const QString& text) { return cut_label(text, style::mono_face(12)); }

}  // namespace halvane::ui::pages::settings
