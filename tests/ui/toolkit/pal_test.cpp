/*
 * Pins the colours of the dark and light palettes and the arithmetic behind them. kTable lists the
 * expected value of each role, and rgb_of turns the stored hue, saturation and lightness back into
 * 8-bit channels for comparison. Further tests check the conversion from RGB, blending of two
 * colours, and switching the installed palette.
 */
#include "ui/style/pal.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using style::Hsla;
using style::Pal;
using style::Role;

// The 8-bit channels of a colour, for comparing with 0xRRGGBB values.
std::uint32_t rgb_of(const Hsla& c) {
  const style::Rgba v = style::rgba_from_hsla(c);
  // Rounds to the nearest step, because the float conversion can land slightly below a whole
  // channel value and truncation would then be one off.
  auto ch = [](float x) { return static_cast<std::uint32_t>(std::lround(x * 255)); };
  return ch(v.r) << 16 | ch(v.g) << 8 | ch(v.b);
}

// Alphas have their own columns since rgb_of drops them.
struct RoleRow {
  Role role;
  std::uint32_t dark;
  float dark_alpha;
  std::uint32_t light;
  float light_alpha;
};

// Rows must follow the order of Role, as the test uses the index as the role's number. A soft role
// repeats the RGB of its base colour and differs in alpha.
const RoleRow kTable[] = {
    {Role::bg, 0x0c0e12, 1, 0xf3f4f7, 1},
    {Role::surface, 0x101318, 1, 0xfafbfc, 1},
    {Role::panel, 0x15181e, 1, 0xffffff, 1},
    {Role::raised, 0x1b1f26, 1, 0xf3f5f8, 1},
    {Role::hover, 0x222730, 1, 0xeef0f4, 1},
    {Role::border, 0xffffff, 0.07f, 0x0f172a, 0.08f},
    {Role::border_strong, 0xffffff, 0.13f, 0x0f172a, 0.15f},
    {Role::text, 0xe8eaef, 1, 0x171b22, 1},
    {Role::text_muted, 0x98a1ae, 1, 0x5b6472, 1},
    {Role::text_faint, 0x677080, 1, 0x8a929e, 1},
    {Role::accent, 0x5b8cff, 1, 0x2f6fed, 1},
    {Role::accent_alt, 0x7c6cff, 1, 0x6a5cf5, 1},
    {Role::accent_soft, 0x5b8cff, 0.15f, 0x2f6fed, 0.09f},
    {Role::ok, 0x2ecc71, 1, 0x1f9d55, 1},
    {Role::ok_soft, 0x2ecc71, 0.14f, 0x1f9d55, 0.10f},
    {Role::ok_text, 0x7ee2a8, 1, 0x157a41, 1},
    {Role::warn, 0xf0ad4e, 1, 0xc98113, 1},
    {Role::warn_soft, 0xf0ad4e, 0.14f, 0xc98113, 0.12f},
    {Role::warn_text, 0xf7cf8f, 1, 0x8f5a07, 1},
    {Role::err, 0xe5606a, 1, 0xd64545, 1},
    {Role::err_soft, 0xe5606a, 0.14f, 0xd64545, 0.09f},
    {Role::err_text, 0xffaab0, 1, 0xb02f2f, 1},
    {Role::info, 0x5b8cff, 1, 0x2f6fed, 1},
    {Role::info_soft, 0x5b8cff, 0.15f, 0x2f6fed, 0.09f},
    {Role::info_text, 0xa3c0ff, 1, 0x2358c4, 1},
    {Role::code_bg, 0x0f1216, 1, 0xf6f7f9, 1},
};

TEST(Palette, EveryRoleOfBothPalettesHasItsTableValue) {
  // Adding a role stops the build until the table has a row for it.
  static_assert(std::size(kTable) == style::kRoleCount);
  const Pal dark = Pal::dark(), light = Pal::light();
  EXPECT_TRUE(dark.is_dark);
  EXPECT_FALSE(light.is_dark);
  for (std::size_t i = 0; i < std::size(kTable); ++i) {
    const RoleRow& row = kTable[i];
    // The size check alone would miss swapped or repeated rows.
    ASSERT_EQ(static_cast<std::size_t>(row.role), i) << "role order";
    SCOPED_TRACE(std::string(style::role_name(row.role)));
    EXPECT_EQ(rgb_of(dark[row.role]), row.dark);
    EXPECT_FLOAT_EQ(dark[row.role].a, row.dark_alpha);
    EXPECT_EQ(rgb_of(light[row.role]), row.light);
    EXPECT_FLOAT_EQ(light[row.role].a, row.light_alpha);
  }
}

TEST(Palette, ConvertsToHueInTurnsWithGreysAchromatic) {
  const Pal dark = Pal::dark();
  // White has no hue or saturation, so both are exactly 0 and the alpha is carried along
  // untouched.
  EXPECT_EQ(dark[Role::border], (Hsla{0, 0, 1, 0.07f}));
  EXPECT_EQ(style::hsla_from_rgb(0x000000), (Hsla{0, 0, 0, 1}));
  EXPECT_EQ(style::hsla_from_rgb(0x808080).s, 0);
  // Pure red, green and blue sit at 0, 1/3 and 2/3 of a turn.
  EXPECT_NEAR(style::hsla_from_rgb(0xff0000).h, 0, 1e-6);
  // With green the largest channel the hue is (2 + 0) / 6 of a turn; with blue it is (4 + 0) / 6.
  EXPECT_NEAR(style::hsla_from_rgb(0x00ff00).h, 1.0 / 3, 1e-6);
  EXPECT_NEAR(style::hsla_from_rgb(0x0000ff).h, 2.0 / 3, 1e-6);
  // Magenta-ish hues wrap around instead of going negative.
  EXPECT_NEAR(style::hsla_from_rgb(0xff0080).h, (6 - 128 / 255.0) / 6, 1e-6);
  const Hsla accent = dark[Role::accent];
  // For 0x5b8cff the channels are 91, 140 and 255. Blue is largest, so the hue is (4 + (91 - 140)
  // / 164) / 6 = 0.61687, and the lightness is (255 + 91) / 510 = 0.67843.
  EXPECT_NEAR(accent.h, 0.61687, 1e-4);
  EXPECT_NEAR(accent.s, 1.0, 1e-6);
  EXPECT_NEAR(accent.l, 0.67843, 1e-4);
}

struct Blend {
  const char* name;
  Hsla a, b;
  float t;
  std::uint32_t rgb;
};

TEST(Palette, WorkedBlends) {
  const Pal dark = Pal::dark(), light = Pal::light();
  // The expected values come from mixing RGB channels, not hues. Accent red towards white is 91 +
  // 0.12 * 164 = 110.7, rounded to 0x6f; towards black it is 91 * 0.8 = 72.8, rounded to 0x49.
  const Blend blends[] = {
      {"dark accent to white 0.12", dark[Role::accent], style::kWhite, 0.12f, 0x6f9aff},
      {"dark accent to black 0.2", dark[Role::accent], style::kBlack, 0.2f, 0x4970cc},
      {"light err to white 0.12", light[Role::err], style::kWhite, 0.12f, 0xdb5b5b},
      {"t 0 gives a", light[Role::ok], style::kBlack, 0, 0x1f9d55},
      {"t 1 gives b", light[Role::ok], style::kBlack, 1, 0x000000},
  };
  for (const Blend& b : blends) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(rgb_of(style::mix(b.a, b.b, b.t)), b.rgb);
  }
}

TEST(Palette, BlendMixesAlphaAndLeavesAColourWithItselfAlone) {
  const Pal dark = Pal::dark();
  // Alpha is blended like a channel: 0.07 + (1 - 0.07) * 0.5 = 0.535.
  EXPECT_NEAR(style::mix(dark[Role::border], style::kWhite, 0.5f).a, 0.535, 1e-6);
  for (float t : {0.0f, 0.3f, 1.0f}) {
    const Hsla c = dark[Role::warn_soft];
    const Hsla m = style::mix(c, c, t);
    // Hue, saturation and lightness get a wider tolerance than alpha, since converting to RGB and
    // back costs some float precision.
    EXPECT_NEAR(m.h, c.h, 1e-4);
    EXPECT_NEAR(m.s, c.s, 1e-4);
    EXPECT_NEAR(m.l, c.l, 1e-4);
    EXPECT_NEAR(m.a, c.a, 1e-6);
  }
}

TEST(Palette, InstalledPaletteIsReplacedWhole) {
  style::install_pal(Pal::dark());
  EXPECT_TRUE(style::pal().is_dark);
  // Panel differs between the palettes (0x15181e and 0xffffff), so a switch that changed just
  // is_dark would be caught here.
  EXPECT_EQ(style::pal()[Role::panel], Pal::dark()[Role::panel]);
  style::install_pal(Pal::light());
  EXPECT_FALSE(style::pal().is_dark);
  EXPECT_EQ(style::pal()[Role::panel], Pal::light()[Role::panel]);
}

}  // namespace
