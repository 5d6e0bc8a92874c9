#include "text/version.hpp"

#include <array>
#include <charconv>
#include <cstdint>

namespace text {
namespace {
using Triple = std::array<std::uint64_t, 3>;

// A piece never holds "+" (it separates pieces), so only plain digits remain to be read.
std::uint64_t piece_value(std::string_view piece) {
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  if (error != std::errc() || end != piece.data() + piece.size()) return 0;
  return value;
}

Triple read_version(std::string_view text) {
  text = without_leading_v(text);
  Triple triple{};
  for (std::size_t i = 0; i < triple.size(); ++i) {
    const std::size_t cut = text.find_first_of(".-+");
    triple[i] = piece_value(text.substr(0, cut));
    if (cut == std::string_view::npos) break;
    text.remove_prefix(cut + 1);
  }
  return triple;
}
}  // namespace

bool is_older_version(std::string_view a, std::string_view b) {
  return read_version(a) < read_version(b);
}

}  // namespace text
