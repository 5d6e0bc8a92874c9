/*
 * Turns the menu-bar artwork into the icon for a variant. A PNG is decoded and checked, then one
 * alpha function runs over each pixel; bytes that don't decode to a usable image give a drawn disc
 * instead. The drawing steps share change_alpha, which leaves the colour bytes alone.
 * icon_variant_for picks the variant from a connection tone.
 */
#include "macos/host/tray_icon.hpp"

#include <algorithm>
#include <cmath>

#include "macos/host/tray_artwork.hpp"

namespace halvane::host {
namespace {

// Halves round away from zero; the caps keep every result a byte.
std::uint8_t to_alpha(float value) {
  return static_cast<std::uint8_t>(std::min(std::round(value), 255.0f));
}

float clamp01(float value) { return std::min(std::max(value, 0.0f), 1.0f); }

// Measures from the pixel's centre, hence the 0.5. In a 44-pixel image with cx 35, pixels 34 and
// 35 are both 0.5 away, so the shapes come out symmetrical.
float distance(std::uint32_t x, std::uint32_t y, float cx, float cy) {
  const float dx = static_cast<float>(x) + 0.5f - cx;
  const float dy = static_cast<float>(y) + 0.5f - cy;
  return std::sqrt(dx * dx + dy * dy);
}

// Indexes rgba without a bounds check, so the buffer must hold width × height × 4 bytes; usable()
// makes sure of that for decoded artwork.
template <typename Change>
void change_alpha(sys::DecodedImage& image, Change change) {
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      auto& alpha = image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3];
      alpha = change(x, y, alpha);
    }
  }
}

// Scales rather than sets alpha, so soft edges stay soft: 255 becomes 115 and 0 stays 0.
void dim(sys::DecodedImage& image) {
  change_alpha(image, [](std::uint32_t, std::uint32_t, std::uint8_t a) {
    return to_alpha(static_cast<float>(a) * 0.45f);
  });
}

// Clears the artwork within 10 units of the corner centre and puts a full dot of 7 units there,
// each edge softened over one pixel; a unit is the image width / 44.
void mark_with_dot(sys::DecodedImage& image) {
  const float unit = static_cast<float>(image.width) / 44.0f;
  const float cx = static_cast<float>(image.width) - 9.0f * unit;
  const float cy = static_cast<float>(image.height) - 9.0f * unit;
  change_alpha(image, [&](std::uint32_t x, std::uint32_t y, std::uint8_t a) {
    const float d = distance(x, y, cx, cy);
    // At 44 pixels wide, ring is 1 up to 9.5 from the centre, 0.5 at 10 and 0 from 10.5; dot does
    // the same around 7. The band between them stays empty and sets the dot off from the artwork.
    const float ring = clamp01(10.0f * unit + 0.5f - d);
    const float dot = clamp01(7.0f * unit + 0.5f - d);
    return std::max(to_alpha((1.0f - ring) * static_cast<float>(a)), to_alpha(dot * 255.0f));
  });
}

bool usable(const sys::DecodedImage& image) {
  return image.width > 0 && image.height > 0 &&
         image.rgba.size() == static_cast<std::size_t>(image.width) * image.height * 4;
}

}  // namespace

void apply_icon_variant(sys::DecodedImage& image, std::uint8_t variant) {
  if (variant == kIconPlain) return;
  if (variant == kIconDimmed) {
    dim(image);
  } else {
    mark_with_dot(image);
  }
}

sys::DecodedImage fallback_tray_icon() {
  sys::DecodedImage image{std::vector<std::uint8_t>(32 * 32 * 4, 0), 32, 32};
  change_alpha(image, [](std::uint32_t x, std::uint32_t y, std::uint8_t) {
    // Alpha is 200 up to 11 pixels from the centre, 100 at 11.5 and 0 from 12.
    return static_cast<std::uint8_t>(clamp01(12.0f - distance(x, y, 16.0f, 16.0f)) * 200.0f);
  });
  return image;
}

sys::DecodedImage tray_icon(std::span<const std::uint8_t> png, std::uint8_t variant) {
  auto image = sys::decode_icon_png(png);
  if (!image || !usable(*image)) return fallback_tray_icon();
  apply_icon_variant(*image, variant);
  return std::move(*image);
}

sys::DecodedImage tray_icon(std::uint8_t variant) { return tray_icon(menubar_png(), variant); }

std::uint8_t icon_variant_for(text::Tone tone) {
  switch (tone) {
    case text::Tone::Ok:
      return kIconPlain;
    case text::Tone::Err:
      return kIconDot;
    case text::Tone::Warn:
    case text::Tone::Info:
    case text::Tone::Neutral:
      return kIconDimmed;
  }
  // Reached only by a value outside the listed tones. With no default label, compilers can warn
  // when a new tone is not handled.
  return kIconDimmed;
}

}  // namespace halvane::host
