/*
 * Holds the dark and light palettes and the colour arithmetic behind them. Role colours are
 * written as RGB with an alpha and converted to HSLA when a palette is built; drawing converts
 * them back through RGBA to a QColor. One palette is installed at a time, and role_colour reads it
 * at the moment of the call, so a colour fetched earlier does not follow a later install_pal.
 */
#include "ui/style/pal.hpp"

#include <QColor>
#include <algorithm>
#include <cmath>

namespace style {
namespace {

struct RoleValue {
  std::uint32_t rgb;
  float alpha;
};

// Values are matched to roles by position alone, so both tables must list them in the order of
// Role.
Pal build(const std::array<RoleValue, kRoleCount>& values, bool is_dark) {
  Pal p;
  for (std::size_t i = 0; i < kRoleCount; ++i) {
    p.colours[i] = hsla_from_rgb(values[i].rgb, values[i].alpha);
  }
  p.is_dark = is_dark;
  return p;
}

// One channel of the HSL conversion, with t the hue shifted for that channel. One wrap is enough
// for hues within 0..1. For hue 1/12, full saturation and lightness 0.5, p is 0 and q is 1: red
// gets q, green 6/12 = 0.5 and blue p.
float hue_to_channel(float p, float q, float t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0f / 6) return p + (q - p) * 6 * t;
  if (t < 0.5f) return q;
  if (t < 2.0f / 3) return p + (q - p) * (2.0f / 3 - t) * 6;
  return p;
}

Pal& installed() {
  static Pal p = Pal::light();
  return p;
}

constexpr std::array<std::string_view, kRoleCount> kRoleNames = {
    "bg",       "surface",       "panel",       "raised",     "hover",
    "border",   "border_strong", "text",        "text_muted", "text_faint",
    "accent",   "accent_alt",    "accent_soft", "ok",         "ok_soft",
    "ok_text",  "warn",          "warn_soft",   "warn_text",  "err",
    "err_soft", "err_text",      "info",        "info_soft",  "info_text",
    "code_bg",
};

}  // namespace

std::string_view role_name(Role role) { return kRoleNames[static_cast<std::size_t>(role)]; }

Pal Pal::dark() {
  return build(
      {{
          {0x0c0e12, 1},    {0x101318, 1},    {0x15181e, 1},    {0x1b1f26, 1},    {0x222730, 1},
          {0xffffff, 0.07}, {0xffffff, 0.13}, {0xe8eaef, 1},    {0x98a1ae, 1},    {0x677080, 1},
          {0x5b8cff, 1},    {0x7c6cff, 1},    {0x5b8cff, 0.15}, {0x2ecc71, 1},    {0x2ecc71, 0.14},
          {0x7ee2a8, 1},    {0xf0ad4e, 1},    {0xf0ad4e, 0.14}, {0xf7cf8f, 1},    {0xe5606a, 1},
          {0xe5606a, 0.14}, {0xffaab0, 1},    {0x5b8cff, 1},    {0x5b8cff, 0.15}, {0xa3c0ff, 1},
          {0x0f1216, 1},
      }},
      true);
}

Pal Pal::light() {
  return build(
      {{
          {0xf3f4f7, 1},    {0xfafbfc, 1},    {0xffffff, 1},    {0xf3f5f8, 1},    {0xeef0f4, 1},
          {0x0f172a, 0.08}, {0x0f172a, 0.15}, {0x171b22, 1},    {0x5b6472, 1},    {0x8a929e, 1},
          {0x2f6fed, 1},    {0x6a5cf5, 1},    {0x2f6fed, 0.09}, {0x1f9d55, 1},    {0x1f9d55, 0.10},
          {0x157a41, 1},    {0xc98113, 1},    {0xc98113, 0.12}, {0x8f5a07, 1},    {0xd64545, 1},
          {0xd64545, 0.09}, {0xb02f2f, 1},    {0x2f6fed, 1},    {0x2f6fed, 0.09}, {0x2358c4, 1},
          {0xf6f7f9, 1},
      }},
      false);
}

Hsla hsla_from_rgb(std::uint32_t rgb, float alpha) {
  return hsla_from_rgba(
      {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, alpha});
}

Hsla hsla_from_rgba(const Rgba& c) {
  const float max = std::max({c.r, c.g, c.b});
  const float min = std::min({c.r, c.g, c.b});
  const float d = max - min;
  const float l = (max + min) / 2;
  float s = 0;
  // Black and white would divide by zero here, so they keep saturation 0.
  if (l != 0 && l != 1) s = l < 0.5f ? d / (2 * l) : d / (2 - 2 * l);
  float h = 0;
  if (d != 0) {
    if (max == c.r) {
      // fmod keeps the sign, so hues just below red come out negative: red 1, green 0, blue 0.5
      // gives -0.5, which becomes 5.5 and a hue of about 0.917.
      float m = std::fmod((c.g - c.b) / d, 6.0f);
      if (m < 0) m += 6;
      h = m / 6;
    } else if (max == c.g) {
      h = ((c.b - c.r) / d + 2) / 6;
    } else {
      h = ((c.r - c.g) / d + 4) / 6;
    }
  }
  return {h, s, l, c.a};
}

Rgba rgba_from_hsla(const Hsla& c) {
  if (c.s == 0) return {c.l, c.l, c.l, c.a};
  const float q = c.l < 0.5f ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s;
  const float p = 2 * c.l - q;
  return {hue_to_channel(p, q, c.h + 1.0f / 3), hue_to_channel(p, q, c.h),
          hue_to_channel(p, q, c.h - 1.0f / 3), c.a};
}

Hsla mix(const Hsla& a, const Hsla& b, float t) {
  const Rgba x = rgba_from_hsla(a);
  const Rgba y = rgba_from_hsla(b);
  auto lerp = [t](float from, float to) { return from + t * (to - from); };
  return hsla_from_rgba({lerp(x.r, y.r), lerp(x.g, y.g), lerp(x.b, y.b), lerp(x.a, y.a)});
}

Hsla fade(const Hsla& c, float f) { return {c.h, c.s, c.l, c.a * f}; }

QColor to_qcolor(const Hsla& c) {
  const Rgba v = rgba_from_hsla(c);
  // mix with t outside 0..1, or fade with a factor above 1, can leave the range QColor accepts.
  auto unit = [](float x) { return std::clamp(x, 0.0f, 1.0f); };
  return QColor::fromRgbF(unit(v.r), unit(v.g), unit(v.b), unit(v.a));
}

const Pal& pal() { return installed(); }

QColor role_colour(Role role) { return to_qcolor(pal()[role]); }

// Overwrites the palette in place, so references from pal() stay valid but show the new colours.
void install_pal(const Pal& p) { installed() = p; }

}  // namespace style
