#pragma once

#include <QColor>
#include <optional>

class QWidget;

namespace widgets {

// The one colour the window shows beneath `widget`, when everything painted under it is flat
// colour laid by boxes down to an opaque one; nothing when some other painting lies beneath (a
// style sheet, a gradient, a corner, an overlapping sibling). A control that paints this colour
// first can mark itself opaque, and a repaint of it then leaves every layer beneath alone.
std::optional<QColor> flat_backdrop(const QWidget& widget);

}  // namespace widgets
