#include "ui/style/font.hpp"

#include <cmath>

namespace style {

QString ui_family() {
#ifdef __APPLE__
  return QStringLiteral(".AppleSystemUIFont");
#else
  return QStringLiteral("Noto Sans CJK SC");
#endif
}

QString mono_family() {
#ifdef __APPLE__
  return QStringLiteral("Menlo");
#else
  return QStringLiteral("DejaVu Sans Mono");
#endif
}

QFont font_px(double px, int weight) {
  QFont f;
  f.setPixelSize(static_cast<int>(std::lround(px)));
  if (weight > 0) f.setWeight(static_cast<QFont::Weight>(weight));
  return f;
}

QFont font_weight(int weight) {
  QFont f;
  f.setWeight(static_cast<QFont::Weight>(weight));
  return f;
}

QFont mono_font(double px) {
  QFont f = font_px(px);
  f.setFamilies(QStringList() << mono_family() << QStringLiteral("Noto Sans Mono CJK SC"));
  f.setStyleHint(QFont::Monospace);
  return f;
}

}  // namespace style
