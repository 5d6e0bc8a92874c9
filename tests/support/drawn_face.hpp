#pragma once

// What a widget's text is drawn in, for tests that compare faces (header-only: only the UI test
// programs link Qt).

#include <QFont>
#include <QString>
#include <QWidget>
#include <ostream>

namespace test_support {

struct DrawnFace {
  QString family;
  int pixel_size = 0;
  int weight = 0;
  bool operator==(const DrawnFace&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const DrawnFace& face) {
  return os << face.family.toStdString() << " " << face.pixel_size << "px w" << face.weight;
}

inline DrawnFace drawn_face(const QWidget& widget) {
  const QFont font = widget.font();
  return {font.family(), font.pixelSize(), font.weight()};
}

}  // namespace test_support
