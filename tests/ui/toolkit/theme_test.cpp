/*
 * Checks how a stored preference turns into light or dark colours and how those colours reach a
 * window. The first tests cover the pure steps, text to mode and mode to darkness; the later ones
 * theme a real widget and read back its palette, style sheet or rendered pixels. The installed
 * palette is shared state, so each test that themes a window installs the palette it needs first
 * and does not rely on what an earlier test left.
 */
#include "ui/style/theme.hpp"

#include <gtest/gtest.h>

#include <QLabel>

#include "themed.hpp"
#include "ui/widgets/label.hpp"

namespace {

using style::ThemeMode;

TEST(Theme, ChoiceFromPreferenceTextIsExact) {
  const std::pair<const char*, ThemeMode> cases[] = {
      {"dark", ThemeMode::Dark},    {"light", ThemeMode::Light},   {"system", ThemeMode::System},
      {"", ThemeMode::System},      {"Dark", ThemeMode::System},   {"LIGHT", ThemeMode::System},
      {" dark", ThemeMode::System}, {"dark\n", ThemeMode::System},
  };
  for (const auto& [text, mode] : cases) {
    EXPECT_EQ(style::theme_mode_from_text(text), mode) << '"' << text << '"';
  }
}

TEST(Theme, WantedDarkness) {
  for (bool system_dark : {false, true}) {
    EXPECT_TRUE(style::wanted_dark(ThemeMode::Dark, system_dark));
    EXPECT_FALSE(style::wanted_dark(ThemeMode::Light, system_dark));
    EXPECT_EQ(style::wanted_dark(ThemeMode::System, system_dark), system_dark);
  }
}

TEST(Theme, AppliesOnlyWhenTheDarknessChanges) {
  QWidget window;
  style::install_pal(style::Pal::light());
  // The first call always themes the window, even though light is installed already.
  EXPECT_TRUE(style::apply_appearance(&window, ThemeMode::Light));
  EXPECT_FALSE(window.styleSheet().isEmpty());
  EXPECT_FALSE(style::apply_appearance(&window, ThemeMode::Light));
  EXPECT_TRUE(style::apply_appearance(&window, ThemeMode::Dark));
  EXPECT_TRUE(style::pal().is_dark);
  EXPECT_EQ(window.palette().color(QPalette::Window),
            style::to_qcolor(style::Pal::dark()[style::Role::panel]));
  EXPECT_FALSE(style::apply_appearance(&window, ThemeMode::Dark));
  // The offscreen platform is light, so following the system goes back to light.
  ASSERT_FALSE(style::system_is_dark());
  EXPECT_TRUE(style::apply_appearance(&window, ThemeMode::System));
  EXPECT_FALSE(style::pal().is_dark);
}

TEST(Theme, SelectionUsesTheAccentAtAThirdOfItsOpacity) {
  for (bool dark : {false, true}) {
    Themed themed(dark);
    const QColor highlight = themed.window.palette().color(QPalette::Highlight);
    const QColor accent = style::to_qcolor(style::pal()[style::Role::accent]);
    // QColor::rgb() reports full opacity whatever the alpha is, so this compares the colour alone;
    // the opacity is checked separately, with room for rounding.
    EXPECT_EQ(highlight.rgb(), accent.rgb());
    EXPECT_NEAR(highlight.alphaF(), 0.35, 0.01);
  }
}

TEST(Theme, StyleSheetColoursLabelsByRole) {
  Themed themed(true);
  auto* label = new QLabel("x", &themed.window);
  widgets::set_ink(label, style::Role::err_text);
  themed.window.show();
  const QImage image = label->grab().toImage();
  bool found = false;
  // Glyph edges are blended with the background, so most inked pixels may miss the exact colour.
  // One exact match proves the role reached the label, and both loops stop there.
  for (int y = 0; y < image.height() && !found; ++y) {
    for (int x = 0; x < image.width() && !found; ++x) found = rgb_at(image, x, y) == 0xffaab0;
  }
  EXPECT_TRUE(found) << "no pixel in err_text";
}

}  // namespace
