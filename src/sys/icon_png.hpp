#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sys {

// RGBA pixels, 8 bits per channel, rows top to bottom: width × height × 4 bytes.
struct DecodedImage {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Decodes the menu-bar icon's PNG: palettes, low bit depths and transparency chunks are expanded,
// 16-bit samples keep their high byte, and grey or RGB gain an opaque alpha. Nothing for bytes
// that are not a complete PNG or would need more than 64 MiB.
std::optional<DecodedImage> decode_icon_png(std::span<const std::uint8_t> bytes);

}  // namespace sys
