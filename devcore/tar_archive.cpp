/*
 * Builds the whole archive in one string, a header block and padded content per entry, and writes
 * it in a single call at the end. A rejected entry name therefore returns before anything reaches
 * the disk.
 */
#include "tar_archive.hpp"

#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "data_folder.hpp"

namespace devcore {
namespace {

constexpr std::size_t kBlock = 512;

// `width` includes the closing zero byte: width 8 and value 0600 give the seven digits `0000600`.
void put_octal(char* field, std::size_t width, unsigned long long value) {
  std::snprintf(field, width, "%0*llo", static_cast<int>(width - 1), value);
}

std::array<char, kBlock> header(const ArchiveEntry& entry) {
  std::array<char, kBlock> block{};
  // Copies without a bound, so it relies on `write_tar` having refused names of 100 bytes or more.
  std::memcpy(block.data(), entry.name.data(), entry.name.size());
  put_octal(block.data() + 100, 8, 0600);
  put_octal(block.data() + 108, 8, 0);
  put_octal(block.data() + 116, 8, 0);
  put_octal(block.data() + 124, 12, entry.content.size());
  put_octal(block.data() + 136, 12, static_cast<unsigned long long>(std::time(nullptr)));
  block[156] = '0';
  std::memcpy(block.data() + 257, "ustar", 6);
  std::memcpy(block.data() + 263, "00", 2);
  // The checksum is taken with its own field read as spaces.
  std::memset(block.data() + 148, ' ', 8);
  unsigned sum = 0;
  for (const char c : block) sum += static_cast<unsigned char>(c);
  std::snprintf(block.data() + 148, 8, "%06o", sum);
  block[155] = ' ';
  return block;
}

}  // namespace

std::expected<void, std::string> write_tar(const std::filesystem::path& path,
                                           const std::vector<ArchiveEntry>& entries) {
  std::string archive;
  for (const auto& entry : entries) {
    if (entry.name.empty() || entry.name.size() >= 100) {
      return std::unexpected("entry name does not fit: " + entry.name);
    }
    const auto block = header(entry);
    archive.append(block.data(), block.size());
    archive += entry.content;
    // Pads to a full block: 700 bytes get 324 zeros, and the outer modulo gives 512 bytes none.
    archive.append((kBlock - entry.content.size() % kBlock) % kBlock, '\0');
  }
  archive.append(2 * kBlock, '\0');
  return write_private_file(path, archive);
}

}  // namespace devcore
