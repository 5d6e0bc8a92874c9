#pragma once

#include <QImage>
#include <QWidget>

namespace test_support {

// The widget and its children as they paint themselves, on a transparent image: unlike grab(),
// no window background fills what the widget leaves unpainted.
inline QImage painted_alone(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

inline bool row_is_clear(const QImage& image, int y) {
  for (int x = 0; x < image.width(); ++x) {
    if (qAlpha(image.pixel(x, y)) != 0) return false;
  }
  return true;
}

}  // namespace test_support
