/*
 * Checks the icon decoder against PNG images that are built in memory with libpng. A spec
 * describes the image, encode turns it into file bytes, and the decoder's size and RGBA pixels are
 * compared with values written by hand. The failure tests start from a valid file and then cut,
 * alter or patch it, so one defect at a time is tested.
 */
#include "sys/icon_png.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace {
using Bytes = std::vector<std::uint8_t>;
using ::testing::ElementsAreArray;

// What a fixture image holds: its header, packed rows as PNG stores them, and optional palette
// and transparency chunks.
struct PngSpec {
  std::uint32_t width;
  std::uint32_t height;
  int bit_depth;
  int color_type;
  std::vector<Bytes> rows;
  std::vector<png_color> palette;
  Bytes trns_alpha;  // palette images: alpha per entry; grey images: the transparent grey value
  bool interlaced;
};

// The defaults let plain images leave out palette, transparency and interlacing.
PngSpec image(std::uint32_t width, std::uint32_t height, int bit_depth, int color_type,
              std::vector<Bytes> rows, std::vector<png_color> palette = {}, Bytes trns_alpha = {},
              bool interlaced = false) {
  return {width,
          height,
          bit_depth,
          color_type,
          std::move(rows),
          std::move(palette),
          std::move(trns_alpha),
          interlaced};
}

// Write callback for libpng: the io pointer is the byte vector that encode registered, and each
// piece is appended to it.
void append_to(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// The order follows the file format: the header first, then the palette and the transparency that
// refers to it, then the rows. The output vector must live until the write struct is destroyed,
// since libpng holds a pointer to it.
Bytes encode(const PngSpec& spec) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, append_to, nullptr);
  png_set_IHDR(png, info, spec.width, spec.height, spec.bit_depth, spec.color_type,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!spec.palette.empty()) {
    png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
  }
  if (!spec.trns_alpha.empty() && spec.color_type == PNG_COLOR_TYPE_PALETTE) {
    png_set_tRNS(png, info, spec.trns_alpha.data(), static_cast<int>(spec.trns_alpha.size()),
                 nullptr);
  } else if (!spec.trns_alpha.empty()) {
    png_color_16 transparent{};
    transparent.gray = spec.trns_alpha[0];
    png_set_tRNS(png, info, nullptr, 0, &transparent);
  }
  png_write_info(png, info);
  // Interlace handling is not switched on in libpng, so an interlaced spec must list the rows of
  // the Adam7 passes. In the 1 × 2 case the first pass holds the upper pixel and the last pass the
  // lower one, which happens to be the normal row order.
  for (const auto& row : spec.rows) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

struct Case {
  const char* name;
  PngSpec spec;
  std::uint32_t width, height;
  // Expected pixels, row by row, four bytes each, so the length is width × height × 4.
  Bytes rgba;
};

TEST(DecodeIconPng, TurnsEveryColourTypeIntoRgba) {
  // Some rows are packed. In 1-bit grey, 0b10100000 holds the pixels 1, 0, 1 from the top bit
  // down, and the other five bits are padding. The palette row picks entry 1 and then entry 0; the
  // alpha list has a value for entry 0 alone, so entry 1 stays opaque at 255.
  const Case cases[] = {
      {"grey",
       image(2, 1, 8, PNG_COLOR_TYPE_GRAY, {{0x00, 0x80}}),
       2,
       1,
       {0, 0, 0, 255, 0x80, 0x80, 0x80, 255}},
      {"grey+alpha",
       image(2, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {{0x10, 0x20, 0xF0, 0x00}}),
       2,
       1,
       {0x10, 0x10, 0x10, 0x20, 0xF0, 0xF0, 0xF0, 0x00}},
      {"rgb",
       image(2, 1, 8, PNG_COLOR_TYPE_RGB, {{1, 2, 3, 4, 5, 6}}),
       2,
       1,
       {1, 2, 3, 255, 4, 5, 6, 255}},
      {"rgba",
       image(2, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, {{1, 2, 3, 4, 5, 6, 7, 8}}),
       2,
       1,
       {1, 2, 3, 4, 5, 6, 7, 8}},
      {"palette with transparency",
       image(2, 1, 8, PNG_COLOR_TYPE_PALETTE, {{1, 0}}, {{10, 20, 30}, {40, 50, 60}}, {0x7F}),
       2,
       1,
       {40, 50, 60, 255, 10, 20, 30, 0x7F}},
      {"1-bit grey",
       image(3, 1, 1, PNG_COLOR_TYPE_GRAY, {{0b10100000}}),
       3,
       1,
       {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
      {"grey with a transparent value",
       image(2, 1, 8, PNG_COLOR_TYPE_GRAY, {{0x00, 0x80}}, {}, {0x80}),
       2,
       1,
       {0, 0, 0, 255, 0x80, 0x80, 0x80, 0}},
      // 16-bit samples keep their high byte: 0x12FF becomes 0x12, not a rounded 0x13.
      {"16-bit rgba",
       image(1, 1, 16, PNG_COLOR_TYPE_RGB_ALPHA,
             {{0x12, 0xFF, 0xAB, 0x00, 0x00, 0x01, 0xFF, 0xFF}}),
       1,
       1,
       {0x12, 0xAB, 0x00, 0xFF}},
      {"16-bit grey",
       image(1, 1, 16, PNG_COLOR_TYPE_GRAY, {{0x80, 0x80}}),
       1,
       1,
       {0x80, 0x80, 0x80, 255}},
      {"interlaced, two rows",
       image(1, 2, 8, PNG_COLOR_TYPE_RGB, {{1, 2, 3}, {4, 5, 6}}, {}, {}, true),
       1,
       2,
       {1, 2, 3, 255, 4, 5, 6, 255}},
  };
  for (const auto& c : cases) {
    auto image = sys::decode_icon_png(encode(c.spec));
    ASSERT_TRUE(image.has_value()) << c.name;
    EXPECT_EQ(image->width, c.width) << c.name;
    EXPECT_EQ(image->height, c.height) << c.name;
    EXPECT_THAT(image->rgba, ElementsAreArray(c.rgba)) << c.name;
  }
}

TEST(DecodeIconPng, GivesNothingForBrokenOrForeignBytes) {
  const Bytes good = encode(image(2, 1, 8, PNG_COLOR_TYPE_RGB, {{1, 2, 3, 4, 5, 6}}));
  ASSERT_TRUE(sys::decode_icon_png(good).has_value());
  // The cuts fall on nothing at all, inside the 8-byte signature, inside the header data, in the
  // middle, and 13 bytes before the end. The closing chunk takes 12 bytes, so the last cut also
  // removes one checksum byte of the pixel data.
  for (std::size_t cut :
       {std::size_t{0}, std::size_t{7}, std::size_t{20}, good.size() / 2, good.size() - 13}) {
    EXPECT_FALSE(sys::decode_icon_png(std::span(good).first(cut)).has_value()) << cut;
  }
  Bytes corrupt = good;
  // Flips the bits of one byte well behind the signature and keeps the length, so the refusal has
  // to come from checking the content.
  corrupt[good.size() / 2 + 4] ^= 0xFF;
  EXPECT_FALSE(sys::decode_icon_png(corrupt).has_value());
  const std::string gif = "GIF89a\x01\x00\x01\x00";
  EXPECT_FALSE(sys::decode_icon_png(Bytes(gif.begin(), gif.end())).has_value());
}

// A header that claims a huge image must be refused before the pixels are allocated.
TEST(DecodeIconPng, RefusesAnImageBeyondTheMemoryLimit) {
  Bytes huge = encode(image(1, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, {{0, 0, 0, 0}}));
  const std::uint8_t big[4] = {0x00, 0x01, 0x00, 0x00};  // 65536 × 65536 × 4 bytes = 16 GiB
  // Width starts at byte 16 and height at byte 20: 8 bytes of signature, 4 of chunk length and 4
  // of chunk type come before them.
  std::copy(big, big + 4, huge.begin() + 16);
  std::copy(big, big + 4, huge.begin() + 20);
  // The checksum covers the 4 type bytes and 13 header bytes from byte 12 on. It is computed anew
  // so that the image is not refused merely for a wrong checksum.
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, huge.data() + 12, 17));
  // PNG stores numbers with the high byte first, so the shifts run 24, 16, 8, 0 into bytes 29 to
  // 32.
  for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  EXPECT_FALSE(sys::decode_icon_png(huge).has_value());
}

}  // namespace
