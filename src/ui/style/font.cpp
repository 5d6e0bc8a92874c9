#include "ui/style/font.hpp"

#include <QStringList>
#include <QWidget>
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

QFont font_of(const Face& face) {
  QFont f;
  if (face.mono) {
    f.setFamilies(QStringList() << mono_family() << QStringLiteral("Noto Sans Mono CJK SC"));
    f.setStyleHint(QFont::Monospace);
  } else {
    f.setFamilies(QStringList() << ui_family());
  }
  f.setPixelSize(static_cast<int>(std::lround(face.px)));
  f.setWeight(static_cast<QFont::Weight>(face.weight));
  return f;
}

void set_face(QWidget* text, const Face& face) { text->setFont(font_of(face)); }

}  // namespace style
