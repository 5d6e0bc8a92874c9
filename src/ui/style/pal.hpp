#pragma once

#include <array>
#include <cstdint>
#include <string_view>

class QColor;

namespace style {

// Hue in turns (0..1); saturation, lightness and alpha 0..1.
struct Hsla {
  float h = 0, s = 0, l = 0, a = 1;
  bool operator==(const Hsla&) const = default;
};

struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
};

// The palette roles in their fixed order.
enum class Role : std::uint8_t {
  bg,
  surface,
  panel,
  raised,
  hover,
  border,
  border_strong,
  text,
  text_muted,
  text_faint,
  accent,
  accent_alt,
  accent_soft,
  ok,
  ok_soft,
  ok_text,
  warn,
  warn_soft,
  warn_text,
  err,
  err_soft,
  err_text,
  info,
  info_soft,
  info_text,
  code_bg,
};
inline constexpr std::size_t kRoleCount = 26;

// "text_muted" and so on, as the role is spelled in code.
std::string_view role_name(Role role);

struct Pal {
  std::array<Hsla, kRoleCount> colours{};
  bool is_dark = false;

  static Pal dark();
  static Pal light();

  const Hsla& operator[](Role role) const { return colours[static_cast<std::size_t>(role)]; }
};

inline constexpr Hsla kWhite{0, 0, 1, 1};
inline constexpr Hsla kBlack{0, 0, 0, 1};

Hsla hsla_from_rgb(std::uint32_t rgb, float alpha = 1);
Hsla hsla_from_rgba(const Rgba& c);
Rgba rgba_from_hsla(const Hsla& c);

// a moved towards b by t in RGBA (alpha included); t is not clamped.
Hsla mix(const Hsla& a, const Hsla& b, float t);

// The colour with its alpha multiplied by f.
Hsla fade(const Hsla& c, float f);

QColor to_qcolor(const Hsla& c);

// The palette in force. Only the UI thread reads or replaces it.
const Pal& pal();
void install_pal(const Pal& p);

// The colour of a role in the palette in force.
QColor role_colour(Role role);

}  // namespace style
