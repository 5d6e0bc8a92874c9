/*
 * Decodes a PNG held in memory into RGBA pixels with libpng. decode_icon_png checks the signature
 * and sets up the read struct over the caller's bytes, decode pulls the image through
 * read_from_source into one buffer, and to_rgba widens the samples to four channels. A libpng
 * error leaves by longjmp to the setjmp in decode, so image data may only be read while decode is
 * running.
 */
#include "sys/icon_png.hpp"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace sys {
namespace {
constexpr std::size_t kMemoryLimit = 64 * 1024 * 1024;

struct Source {
  std::span<const std::uint8_t> bytes;
  std::size_t offset = 0;
};

void read_from_source(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  // The offset never passes the size, so the subtraction cannot wrap. A request for 10 bytes with
  // 4 left ends the decoding through png_error, which does not return.
  if (source->bytes.size() - source->offset < length) png_error(png, "truncated");
  std::memcpy(out, source->bytes.data() + source->offset, length);
  source->offset += length;
}

void ignore_warning(png_structp, png_const_charp) {}

// libpng requires that an error handler does not return; this one jumps to the setjmp in decode
// and prints nothing.
[[noreturn]] void stop_quietly(png_structp png, png_const_charp) { png_longjmp(png, 1); }

struct Decoded {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int color_type = 0;
};

// Everything libpng may leave by longjmp lives here; the buffers belong to the caller, so their
// destructors still run when decoding fails halfway.
bool decode(png_structp png, png_infop info, std::vector<std::uint8_t>& buffer,
            std::vector<png_bytep>& rows, Decoded& result) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_interlace_handling(png);
  // Applies the transforms set above to the info, so the color type and row size read below
  // describe the output rows rather than the file's.
  png_read_update_info(png, info);
  result.width = png_get_image_width(png, info);
  result.height = png_get_image_height(png, info);
  result.color_type = png_get_color_type(png, info);
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  // Dividing the limit avoids an overflowing product: at a height of 1024, a row may take up to
  // 65536 bytes. The zero check has to come first.
  if (result.height == 0 || row_bytes > kMemoryLimit / result.height) return false;
  buffer.resize(row_bytes * result.height);
  rows.resize(result.height);
  for (std::uint32_t y = 0; y < result.height; ++y) rows[y] = buffer.data() + y * row_bytes;
  png_read_image(png, rows.data());
  // Reads on to the end chunk, so a file cut off after its pixels also fails.
  png_read_end(png, nullptr);
  return true;
}

std::optional<std::vector<std::uint8_t>> to_rgba(const std::vector<std::uint8_t>& samples,
                                                 int color_type, std::size_t pixels) {
  std::size_t channels = 0;
  switch (color_type) {
    case PNG_COLOR_TYPE_GRAY:
      channels = 1;
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      channels = 2;
      break;
    case PNG_COLOR_TYPE_RGB:
      channels = 3;
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return samples;
    default:
      return std::nullopt;  // the expansion leaves no indexed image behind
  }
  std::vector<std::uint8_t> rgba(pixels * 4);
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* in = samples.data() + i * channels;
    std::uint8_t* out = rgba.data() + i * 4;
    const bool grey = channels < 3;
    out[0] = in[0];
    // Grey is repeated in all three colors: with two channels, 80 128 becomes 80 80 80 128, while
    // a lone 80 becomes 80 80 80 255.
    out[1] = grey ? in[0] : in[1];
    out[2] = grey ? in[0] : in[2];
    out[3] = channels == 2 ? in[1] : 255;
  }
  return rgba;
}
}  // namespace

std::optional<DecodedImage> decode_icon_png(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return std::nullopt;
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stop_quietly, ignore_warning);
  if (png == nullptr) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  Source source{bytes};
  std::vector<std::uint8_t> buffer;
  std::vector<png_bytep> rows;
  Decoded decoded;
  bool ok = false;
  if (info != nullptr) {
    png_set_read_fn(png, &source, read_from_source);
    png_set_chunk_malloc_max(png, kMemoryLimit);
    ok = decode(png, info, buffer, rows, decoded);
  }
  // Reached after success and failure alike, since decode turns the jump into a plain false.
  png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  if (!ok) return std::nullopt;
  auto rgba =
      to_rgba(buffer, decoded.color_type, static_cast<std::size_t>(decoded.width) * decoded.height);
  if (!rgba) return std::nullopt;
  return DecodedImage{std::move(*rgba), decoded.width, decoded.height};
}

}  // namespace sys
