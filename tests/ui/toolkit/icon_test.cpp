/*
 * Sweeps the icon set through its lookup functions and inspects what comes out. every_icon
 * supplies the values below kIconCount, and two tests turn them into a path, an SVG document and a
 * tinted pixmap, so a newly added icon is covered without editing them. The remaining tests pin
 * which asset paths resolve and what Icon::none yields.
 */
#include "ui/style/icon.hpp"

#include <gtest/gtest.h>

#include <QSvgRenderer>
#include <set>

namespace {

using style::Icon;

// Casts 0 to kIconCount - 1, so the enumerators must be contiguous from zero. Icon::none has to
// lie outside that range: its null pixmap would fail the size check in the tint test.
std::vector<Icon> every_icon() {
  std::vector<Icon> icons;
  for (std::size_t i = 0; i < style::kIconCount; ++i) icons.push_back(static_cast<Icon>(i));
  return icons;
}

TEST(Icons, EveryIconIsAValidSquareDocumentOfItsOwn) {
  std::set<QByteArray> documents;
  for (Icon icon : every_icon()) {
    SCOPED_TRACE(std::string(style::icon_name(icon)));
    const auto svg = style::icon_svg(style::icon_path(icon));
    ASSERT_TRUE(svg.has_value());
    QSvgRenderer renderer(*svg);
    EXPECT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.defaultSize(), QSize(24, 24));
    // insert reports false when the same bytes are already in the set, which catches two icons
    // wired to one drawing.
    EXPECT_TRUE(documents.insert(*svg).second) << "same drawing as another icon";
  }
}

TEST(Icons, TintedPixelsAreOnlyTheTintOrTransparent) {
  const QColor tints[] = {QColor(0xe5, 0x60, 0x6a), QColor(0x2f, 0x6f, 0xed), Qt::white};
  for (Icon icon : every_icon()) {
    for (const QColor& tint : tints) {
      SCOPED_TRACE(std::string(style::icon_name(icon)) + " " + tint.name().toStdString());
      // ARGB32 is not premultiplied, so the colour channels can be compared with the tint
      // directly, even on half-transparent edges.
      const QImage image =
          style::icon_pixmap(icon, tint, 18, 2).toImage().convertToFormat(QImage::Format_ARGB32);
      // 18 logical pixels at scale 2 give 36 device pixels a side.
      ASSERT_EQ(image.size(), QSize(36, 36));
      int solid = 0, off_tint = 0;
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
          const QColor c = image.pixelColor(x, y);
          if (c.alpha() < 48) continue;  // faint edge pixels carry rounding only
          if (c.alpha() > 200) ++solid;
          // Undoing premultiplication magnifies rounding as alpha falls, so the allowance grows: 3
          // at alpha 255, 7 at alpha 48.
          const int tolerance = 2 + 255 / c.alpha();
          if (std::abs(c.red() - tint.red()) > tolerance ||
              std::abs(c.green() - tint.green()) > tolerance ||
              std::abs(c.blue() - tint.blue()) > tolerance) {
            ++off_tint;
          }
        }
      }
      EXPECT_EQ(off_tint, 0);
      // A blank image has no off-tint pixels either, so the check above would pass without this
      // one.
      EXPECT_GT(solid, 10) << "nothing drawn";
    }
  }
}

TEST(Icons, OnlyExactAssetPathsAreKnown) {
  struct Case {
    const char* path;
    bool known;
  };
  const Case cases[] = {
      {"app/home.svg", true},         {"app/win-restore.svg", true}, {"app/Home.svg", false},
      {"app/home.SVG", false},        {"app/win-restore", false},    {"/app/home.svg", false},
      {"app/icons/home.svg", false},  {"other/home.svg", false},     {"app/home.png", false},
      {"app/../app/home.svg", false}, {"app/.svg", false},           {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(style::icon_svg(c.path).has_value(), c.known) << c.path;
  }
  EXPECT_NE(style::icon_svg("app/eye.svg"), style::icon_svg("app/eye-off.svg"));
}

TEST(Icons, NoIconDrawsNothing) {
  EXPECT_TRUE(style::icon_name(Icon::none).empty());
  EXPECT_TRUE(style::icon_pixmap(Icon::none, Qt::black, 16).isNull());
}

}  // namespace
