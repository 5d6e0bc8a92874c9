#pragma once

#include <QString>
#include <functional>
#include <string_view>

#include "ui/style/pal.hpp"

class QWidget;

namespace style {

enum class ThemeMode { System, Light, Dark };

// "dark" and "light" exactly; any other text follows the system.
ThemeMode theme_mode_from_text(std::string_view text);
// The text a preference stores: "system", "light" or "dark".
std::string_view theme_mode_text(ThemeMode mode);

bool wanted_dark(ThemeMode mode, bool system_dark);

// Whether the platform's own palette is a dark one. The application palette is never replaced
// (only windows get ours), so this keeps following the platform.
bool system_is_dark();

// Brings the palette in force, the window's style sheet, colours and fonts in line with the theme
// choice. Does nothing when the wanted darkness is already in force and the window has been
// themed before. Returns whether the palette was replaced.
bool apply_appearance(QWidget* window, ThemeMode mode);

// Themes one window (and everything inside it) from a palette: style sheet and widget palette.
// The UI font becomes the application's, the font every widget starts from.
void apply_theme_tokens(QWidget* window, const Pal& p);

// The one style sheet of a window, generated from the palette.
QString style_sheet(const Pal& p);

// Other modules add rules of their own under a key; a key given again replaces its rules. They
// take effect when a window is next themed.
void add_style_rules(const QString& key, std::function<QString(const Pal&)> rules);

// "rgba(r, g, b, a)" with alpha 0..255, for style sheet rules.
QString css(const Hsla& c);

}  // namespace style
