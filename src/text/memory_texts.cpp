/*
 * Builds the size and limit texts of a memory and tests the limit on exact bytes; a limit of 0
 * skips both the kilobyte format and the test.
 */
#include "text/memory_texts.hpp"

#include <cstdio>

namespace text {

std::string memory_size_text(std::uint64_t bytes, std::uint64_t max_bytes) {
  if (max_bytes == 0) return std::to_string(bytes) + " 字节";
  char kilobytes[64];
  std::snprintf(kilobytes, sizeof kilobytes, "%.1f", static_cast<double>(bytes) / 1024.0);
  return std::string(kilobytes) + " / " + std::to_string(max_bytes / 1024) + " KB";
}

// Compares bytes, not the rounded text: 8193 against 8192 is over the limit although the line
// shows "8.0 / 8 KB".
bool memory_over_limit(std::uint64_t bytes, std::uint64_t max_bytes) {
  return max_bytes > 0 && bytes > max_bytes;
}

std::string memory_size_line(std::uint64_t bytes, std::uint64_t max_bytes) {
  return memory_size_text(bytes, max_bytes) + " · Markdown · 不要写入密码、密钥或 MCP 地址";
}

std::string memory_limit_message(std::uint64_t max_bytes) {
  return "超过 " + std::to_string(max_bytes / 1024) +
         " KB 上限，请删掉过时内容、合并重复条目后再保存";
}

}  // namespace text
