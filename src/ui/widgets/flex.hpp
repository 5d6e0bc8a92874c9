#pragma once

#include <QBoxLayout>
#include <QMargins>

namespace widgets {

// A row or column layout installed on a widget, with the gap between children and the padding.
QHBoxLayout* hbox(QWidget* owner, int gap = 0, QMargins padding = {});
QVBoxLayout* vbox(QWidget* owner, int gap = 0, QMargins padding = {});

// Lets a widget grow to fill its row and shrink below its content's natural width.
void grows(QWidget* widget);

}  // namespace widgets
