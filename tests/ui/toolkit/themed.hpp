#pragma once

#include <QImage>
#include <QWidget>

#include "ui/style/pal.hpp"
#include "ui/style/theme.hpp"

// A window themed with one palette, shown offscreen, for widgets under test.
struct Themed {
  explicit Themed(bool dark = false) {
    const style::Pal p = dark ? style::Pal::dark() : style::Pal::light();
    style::install_pal(p);
    style::apply_theme_tokens(&window, p);
    window.resize(640, 480);
  }
  QWidget window;
};

inline std::uint32_t rgb_at(const QImage& image, int x, int y) {
  return image.pixelColor(x, y).rgb() & 0xffffff;
}
