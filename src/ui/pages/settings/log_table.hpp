#pragma once

#include <QWidget>
#include <vector>

// The rows of the access log's tables: fixed-width and sharing cells that never wrap, a text
// that does not fit ending in "…".
namespace halvane::ui::pages::settings {

struct TableCell {
  QWidget* content;
  // 0: the cell shares the width left by the fixed ones. A fixed width narrows only when the row
  // is too narrow for all of them.
  int width = 0;
  // The fixed width holds in every row, however narrow: for a column of pills, which cannot end
  // in "…", so that its header and every row keep the same width.
  bool keeps_width = false;
};

// A header row's texts are muted, a body row's in the text colour. Every row but the last has a
// bottom border.
QWidget* table_row(const std::vector<TableCell>& cells, bool header, bool last);

// A header cell's text (12 px), a body cell's plain text (12.5 px) and a body cell's mono text.
QWidget* cell_head(const QString& text);
QWidget* cell_text(const QString& text);
QWidget* cell_mono(const QString& text);

}  // namespace halvane::ui::pages::settings
