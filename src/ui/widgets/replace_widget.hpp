#pragma once

class QBoxLayout;
class QWidget;

namespace widgets {

// Puts `fresh` in the place of `old` in `layout` and destroys `old`. When the focus was in `old`,
// it passes to the widget of the same name in `fresh`, so that an update never drops it.
void replace_in_layout(QBoxLayout* layout, QWidget* old, QWidget* fresh);

}  // namespace widgets
