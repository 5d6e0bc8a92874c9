/*
 * Chooses font families per platform and builds a QFont from a Face. set_face also stores the Face
 * on the widget as a dynamic property, so given_face can read back the exact request rather than
 * the rounded font.
 */
#include "ui/style/font.hpp"

#include <QStringList>
#include <QVariant>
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
    // Families are tried in order, so the second covers Chinese characters the first lacks.
    f.setFamilies(QStringList() << mono_family() << QStringLiteral("Noto Sans Mono CJK SC"));
    f.setStyleHint(QFont::Monospace);
  } else {
    f.setFamilies(QStringList() << ui_family());
  }
  // Qt takes whole pixels here; 12.5 becomes 13.
  f.setPixelSize(static_cast<int>(std::lround(face.px)));
  f.setWeight(static_cast<QFont::Weight>(face.weight));
  return f;
}

namespace {

constexpr char kFaceProperty[] = "face";

}  // namespace

void set_face(QWidget* text, const Face& face) {
  text->setProperty(kFaceProperty, QVariant::fromValue(face));
  text->setFont(font_of(face));
}

std::optional<Face> given_face(const QWidget& text) {
  const QVariant face = text.property(kFaceProperty);
  // A widget that never went through set_face has no such property and yields nullopt.
  if (!face.isValid()) return std::nullopt;
  return face.value<Face>();
}

}  // namespace style
