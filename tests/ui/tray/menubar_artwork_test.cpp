// The menu-bar icon ships as a PNG drawn from an SVG; this keeps the two from drifting apart.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/ui_runtime.hpp"
#include "sys/icon_png.hpp"

namespace {

const std::string kIcons = std::string(HALVANE_SOURCE_DIR) + "/assets/icons/";

TEST(MenubarArtwork, ThePngIsTheSvgDrawnAt44PixelsBlackOnTransparent) {
  test_support::qt_app();
  std::ifstream in(kIcons + "menubar.png", std::ios::binary);
  // A file that cannot be opened leaves this vector empty.
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  const auto png = sys::decode_icon_png(bytes);
  ASSERT_TRUE(png.has_value());
  ASSERT_EQ(png->width, 44u);
  ASSERT_EQ(png->height, 44u);

  QSvgRenderer svg(QString::fromStdString(kIcons + "menubar.svg"));
  ASSERT_TRUE(svg.isValid());
  QImage drawn(44, 44, QImage::Format_RGBA8888);
  drawn.fill(Qt::transparent);
  QPainter painter(&drawn);
  svg.render(&painter, QRectF(0, 0, 44, 44));
  // The painter must finish before the pixels are read, since end() completes pending drawing and
  // releases the image.
  painter.end();

  for (int y = 0; y < 44; ++y) {
    for (int x = 0; x < 44; ++x) {
      // Rows are packed without padding, four bytes to a pixel: pixel (2, 1) starts at (1 * 44 +
      // 2) * 4 = 184.
      const auto* pixel = &png->rgba[(y * 44 + x) * 4];
      // The OR is zero just when all three channels are zero. A coloured pixel ends the test,
      // while alpha mismatches are all reported.
      ASSERT_EQ(pixel[0] | pixel[1] | pixel[2], 0) << x << "," << y;
      EXPECT_LE(std::abs(int(pixel[3]) - qAlpha(drawn.pixel(x, y))), 2) << x << "," << y;
    }
  }
}

}  // namespace
