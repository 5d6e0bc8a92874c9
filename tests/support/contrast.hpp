#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <map>

namespace test_support {

// The relative luminance of a colour and the contrast ratio of two, as accessibility rules count
// them: 1 for equal colours, 21 for black on white.
inline double luminance(QColor c) {
  const auto channel = [](double v) {
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

inline double contrast(QColor a, QColor b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a text area shows: its commonest pixel is the background, the pixel that stands out most
// from it is the text's ink.
struct PaintedText {
  QColor background;
  QColor ink;
  double ratio() const { return contrast(background, ink); }
};

inline PaintedText painted_text(const QImage& image, const QRect& area) {
  std::map<QRgb, int> counts;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) ++counts[image.pixel(x, y) | 0xff000000];
  }
  if (counts.empty()) return {};
  const QRgb background =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
      })->first;
  QRgb ink = background;
  for (const auto& [colour, n] : counts) {
    if (contrast(QColor(colour), QColor(background)) > contrast(QColor(ink), QColor(background))) {
      ink = colour;
    }
  }
  return {QColor(background), QColor(ink)};
}

}  // namespace test_support
