#pragma once

#include <QFont>
#include <QString>
#include <optional>

class QWidget;

namespace style {

// Font families that stand for the system UI font and "Menlo" on this platform.
QString ui_family();
QString mono_family();

// How a text is drawn: its size in pixels (fractions round to whole pixels), weight and family.
struct Face {
  double px = 14;
  int weight = QFont::Normal;
  bool mono = false;
};

constexpr Face mono_face(double px, int weight = QFont::Normal) { return {px, weight, true}; }

// The whole font of a face: nothing in it is left to be inherited.
QFont font_of(const Face& face);

// The one way a text gets its face: on the widget that draws the text. A font set on a container
// reaches its texts only until the window's style sheet styles them again (a theme switch, a
// change of ink), which gives each the application's font back.
void set_face(QWidget* text, const Face& face);

// The face set_face last gave this text; none for a text that takes its font from elsewhere.
std::optional<Face> given_face(const QWidget& text);

}  // namespace style
