#pragma once

class QBoxLayout;
class QWidget;

namespace widgets {

// Shows a widget just put into a layout of a shown parent, as the layout would, but at once: the
// layout shows it only at the next turn of the event loop, after laying out once without it, and
// the page shrinks and grows back, repainting all of it. A widget hidden on purpose stays hidden.
void show_in_layout(QWidget* widget);

// Puts `fresh` in the place of `old` in `layout` and destroys `old`. When the focus was in `old`,
// it passes to the widget of the same name in `fresh`, so that an update never drops it.
void replace_in_layout(QBoxLayout* layout, QWidget* old, QWidget* fresh);

// Takes `widget` out of view at once and deletes it once the event being handled is done: the
// handler of a click, key or reply inside it may be what ends it, and it must not run on in a
// destroyed widget.
void retire(QWidget* widget);

}  // namespace widgets
