#pragma once

#include <cstdint>
#include <span>

#include "sys/icon_png.hpp"
#include "text/tone.hpp"

// The menu-bar icon's looks: the artwork as it is (all is well), dimmed, or with a dot at the
// lower right. Only the alpha channel changes, so the system can still tint the template image.
namespace halvane::host {

inline constexpr std::uint8_t kIconPlain = 0;
inline constexpr std::uint8_t kIconDimmed = 1;
inline constexpr std::uint8_t kIconDot = 2;

// The artwork drawn for a variant; the fallback disc when the artwork cannot be decoded.
sys::DecodedImage tray_icon(std::uint8_t variant);
sys::DecodedImage tray_icon(std::span<const std::uint8_t> png, std::uint8_t variant);

// Changes the alpha channel as the variant says: 0 as it is, 1 dimmed, any other the dot.
void apply_icon_variant(sys::DecodedImage& image, std::uint8_t variant);

// A soft-edged 32 × 32 disc whose alpha reaches 200.
sys::DecodedImage fallback_tray_icon();

// The variant that shows a connection tone: ok plain, err with the dot, the rest dimmed.
std::uint8_t icon_variant_for(text::Tone tone);

}  // namespace halvane::host
