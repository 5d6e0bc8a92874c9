#pragma once

#include <variant>

#include "text/tone.hpp"
#include "ui/style/pal.hpp"

namespace style {

// A colour named by palette role (resolved against the palette in force when drawn, so a theme
// switch recolours it) or a fixed colour; either may be made more transparent.
struct Ink {
  std::variant<Role, Hsla> source;
  float alpha_factor = 1;

  Ink(Role role, float alpha = 1) : source(role), alpha_factor(alpha) {}
  Ink(Hsla fixed) : source(fixed) {}

  Hsla resolve(const Pal& p) const {
    const Hsla c =
        std::holds_alternative<Role>(source) ? p[std::get<Role>(source)] : std::get<Hsla>(source);
    return fade(c, alpha_factor);
  }
  bool operator==(const Ink&) const = default;
};

using text::Tone;

// The base, soft background and text roles of a tone. Neutral has no base colour of its own and
// borrows Info's; the status pill draws its border in `border` instead.
inline Role tone_base(Tone tone) {
  switch (tone) {
    case Tone::Ok:
      return Role::ok;
    case Tone::Warn:
      return Role::warn;
    case Tone::Err:
      return Role::err;
    case Tone::Info:
    case Tone::Neutral:
      return Role::info;
  }
  return Role::info;
}

inline Role tone_soft(Tone tone) {
  switch (tone) {
    case Tone::Ok:
      return Role::ok_soft;
    case Tone::Warn:
      return Role::warn_soft;
    case Tone::Err:
      return Role::err_soft;
    case Tone::Info:
      return Role::info_soft;
    case Tone::Neutral:
      return Role::raised;
  }
  return Role::raised;
}

inline Role tone_text(Tone tone) {
  switch (tone) {
    case Tone::Ok:
      return Role::ok_text;
    case Tone::Warn:
      return Role::warn_text;
    case Tone::Err:
      return Role::err_text;
    case Tone::Info:
      return Role::info_text;
    case Tone::Neutral:
      return Role::text_muted;
  }
  return Role::text_muted;
}

}  // namespace style
