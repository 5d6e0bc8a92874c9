#pragma once

#include <QLabel>
#include <QString>

#include "ui/style/font.hpp"
#include "ui/style/pal.hpp"

namespace widgets {

// Labels never interpret their text: whatever reaches them from the core, a file or the user is
// shown as the characters it is.
QLabel* plain_label(const QString& text, QWidget* parent = nullptr);

// A plain label whose text the user can select and copy.
QLabel* selectable_label(const QString& text, const QString& id, QWidget* parent = nullptr);

// Colours a label's text by palette role through the window's style sheet.
void set_ink(QWidget* widget, style::Role role);

// A plain label in the given face and ink.
QLabel* inked_label(const QString& text, const style::Face& face, style::Role ink);

// Tooltips are rich text whenever they look like it; this one always shows its characters.
void set_plain_tooltip(QWidget* widget, const QString& text);

}  // namespace widgets
