#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace style {

// Font families that stand for the system UI font and "Menlo" on this platform.
QString ui_family();
QString mono_family();

// A font that sets only what is given, so the rest (family, size) follows the parent widget.
// Fractional pixel sizes round to whole pixels.
QFont font_px(double px, int weight = 0);
QFont font_weight(int weight);
QFont mono_font(double px);

}  // namespace style
