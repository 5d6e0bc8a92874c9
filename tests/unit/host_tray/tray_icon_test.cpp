/*
 * Checks the icon's pixels and the choice of its variant. Most cases fill an image with one colour
 * and one alpha, let apply_icon_variant change it in place, and compare alpha values with ones
 * worked out by hand, so a difference can only come from the variant. The artwork cases then tie
 * this to tray_icon, whose result must equal the plain artwork with the variant applied, or the
 * fallback disc when the bytes cannot be decoded.
 */
#include "macos/host/tray_icon.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>

#include "macos/host/tray_artwork.hpp"

namespace {
using halvane::host::apply_icon_variant;

sys::DecodedImage filled(std::uint32_t size, std::uint8_t alpha) {
  // Four bytes a pixel, row by row. The three colours differ, so a swapped channel shows when
  // whole images are compared.
  sys::DecodedImage image{std::vector<std::uint8_t>(size * size * 4, 0), size, size};
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    image.rgba[i] = 10;
    image.rgba[i + 1] = 20;
    image.rgba[i + 2] = 30;
    image.rgba[i + 3] = alpha;
  }
  return image;
}

std::uint8_t alpha_at(const sys::DecodedImage& image, std::uint32_t x, std::uint32_t y) {
  return image.rgba[(y * image.width + x) * 4 + 3];
}

float centre_distance(std::uint32_t x, std::uint32_t y, float c) {
  // Measures from the middle of the pixel, hence the halves: pixel (0, 0) lies at (0.5, 0.5),
  // which is 21.92 from a centre of 16.
  return std::hypot(static_cast<float>(x) + 0.5f - c, static_cast<float>(y) + 0.5f - c);
}

TEST(TrayIcon, DimmingScalesAlphaByFortyFivePercentRounded) {
  // 255 × 0.45 = 114.75 gives 115, 10 gives 4.5 and goes up to 5, and 1 gives 0.45 and vanishes.
  const std::pair<std::uint8_t, std::uint8_t> cases[] = {{255, 115}, {1, 0},    {0, 0},
                                                         {10, 5},    {100, 45}, {200, 90}};
  for (const auto& [before, after] : cases) {
    auto image = filled(2, before);
    apply_icon_variant(image, halvane::host::kIconDimmed);
    EXPECT_EQ(alpha_at(image, 1, 1), after) << int(before);
    EXPECT_EQ(image.rgba[0], 10) << "colour channels stay";
  }
  auto plain = filled(2, 77);
  apply_icon_variant(plain, halvane::host::kIconPlain);
  EXPECT_EQ(plain.rgba, filled(2, 77).rgba);
}

// Over the whole image: full dot within radius 7 (less the soft edge), cleared ring, untouched
// beyond radius 10; the dot scales with the image.
TEST(TrayIcon, TheDotClearsARingAndDrawsAFullDotAtTheLowerRight) {
  for (const std::uint32_t size : {44u, 88u}) {
    // At 88 pixels the unit is 2: the centre is 88 − 18 = 70, the dot's radius 14 and the ring's
    // 20.
    const float unit = static_cast<float>(size) / 44.0f;
    const float centre = static_cast<float>(size) - 9.0f * unit;
    // No tone maps to 7, yet it must draw the same dot as 2.
    for (const std::uint8_t variant : {std::uint8_t{2}, std::uint8_t{7}}) {
      auto image = filled(size, 180);
      apply_icon_variant(image, variant);
      for (std::uint32_t y = 0; y < size; ++y) {
        for (std::uint32_t x = 0; x < size; ++x) {
          const float d = centre_distance(x, y, centre);
          const auto alpha = alpha_at(image, x, y);
          // Stays empty within half a pixel of either radius, where the edge is blended. At 44
          // pixels that leaves out distances between 6.5 and 7.5 and between 9.5 and 10.5.
          std::optional<int> expected;
          if (d <= 7.0f * unit - 0.5f) {
            expected = 255;
          } else if (d >= 7.0f * unit + 0.5f && d <= 10.0f * unit - 0.5f) {
            expected = 0;
          } else if (d >= 10.0f * unit + 0.5f) {
            expected = 180;
          }
          if (expected) {
            EXPECT_EQ(alpha, *expected) << size << ": " << x << "," << y;
          }
        }
      }
    }
  }
  // The pixels the 44-pixel rules name: distance 6.5, 8.5 and 10.5 from (35, 35).
  auto image = filled(44, 180);
  apply_icon_variant(image, halvane::host::kIconDot);
  EXPECT_EQ(alpha_at(image, 40, 34), 255);  // (40.5, 34.5): 5.52
  EXPECT_EQ(alpha_at(image, 43, 34), 0);    // 8.51
  EXPECT_EQ(alpha_at(image, 34, 24), 180);  // 10.51
  // The soft edges round: the dot at 6.52 is 0.98 full, the ring at 9.82 clears 0.68.
  EXPECT_EQ(alpha_at(image, 41, 34), 250);
  // The centre (25.5, 32.5) is 9.823 away, so 10.5 − 9.823 = 0.677 is cleared and 180 × 0.323
  // leaves 58.
  EXPECT_EQ(alpha_at(image, 25, 32), 58);
}

TEST(TrayIcon, TheFallbackIsASoftDiscThatReachesTwoHundred) {
  const auto image = halvane::host::fallback_tray_icon();
  ASSERT_EQ(image.width, 32u);
  ASSERT_EQ(image.height, 32u);
  EXPECT_EQ(alpha_at(image, 15, 15), 200);
  EXPECT_EQ(alpha_at(image, 0, 0), 0);
  EXPECT_EQ(alpha_at(image, 27, 15), 97) << "11.51 away: 0.489 × 200 = 97.8, cut, not rounded";
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    // The OR is zero only if all three colours are, so the shape is in the alpha alone.
    ASSERT_EQ(image.rgba[i] | image.rgba[i + 1] | image.rgba[i + 2], 0);
  }
}

TEST(TrayIcon, TheArtworkIsA44PixelTemplateImageAndBrokenArtworkGivesTheFallback) {
  const auto plain = halvane::host::tray_icon(halvane::host::kIconPlain);
  ASSERT_EQ(plain.width, 44u);
  ASSERT_EQ(plain.height, 44u);
  // An empty image would pass the black check, so at least one pixel must be fully opaque.
  bool drawn = false;
  for (std::size_t i = 0; i < plain.rgba.size(); i += 4) {
    ASSERT_EQ(plain.rgba[i] | plain.rgba[i + 1] | plain.rgba[i + 2], 0) << "black only";
    drawn = drawn || plain.rgba[i + 3] == 255;
  }
  EXPECT_TRUE(drawn);
  auto dimmed = plain;
  apply_icon_variant(dimmed, halvane::host::kIconDimmed);
  EXPECT_EQ(halvane::host::tray_icon(halvane::host::kIconDimmed).rgba, dimmed.rgba);

  const auto png = halvane::host::menubar_png();
  // Half a PNG keeps a valid beginning but cannot be decoded in full; no partly drawn icon may
  // come out of it.
  const std::vector<std::uint8_t> cut(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
  EXPECT_EQ(halvane::host::tray_icon(cut, 0).rgba, halvane::host::fallback_tray_icon().rgba);
}

TEST(TrayIcon, TheEmbeddedArtworkIsTheShippedPng) {
  // If the file cannot be opened, the vector is empty and the comparison fails.
  std::ifstream in(std::string(HALVANE_SOURCE_DIR) + "/assets/icons/menubar.png", std::ios::binary);
  const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in),
                                       std::istreambuf_iterator<char>()};
  const auto embedded = halvane::host::menubar_png();
  EXPECT_EQ(file, std::vector<std::uint8_t>(embedded.begin(), embedded.end()));
}

TEST(TrayIcon, EachToneHasItsVariant) {
  using text::Tone;
  EXPECT_EQ(halvane::host::icon_variant_for(Tone::Ok), 0);
  EXPECT_EQ(halvane::host::icon_variant_for(Tone::Warn), 1);
  EXPECT_EQ(halvane::host::icon_variant_for(Tone::Err), 2);
  // Info and Neutral share the dimmed variant with Warn; the dot is kept for Err.
  EXPECT_EQ(halvane::host::icon_variant_for(Tone::Info), 1);
  EXPECT_EQ(halvane::host::icon_variant_for(Tone::Neutral), 1);
}

}  // namespace
