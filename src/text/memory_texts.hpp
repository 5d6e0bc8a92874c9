#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The size line of a memory file being edited and the limit it is held to. `max_bytes` 0 means
// the core sets no limit.
namespace text {

// "1.5 / 8 KB" against a limit (kilobytes of the text to one decimal, of the limit whole), or
// "1536 字节" without one.
std::string memory_size_text(std::uint64_t bytes, std::uint64_t max_bytes);
bool memory_over_limit(std::uint64_t bytes, std::uint64_t max_bytes);
// "{size} · Markdown · 不要写入密码、密钥或 MCP 地址".
std::string memory_size_line(std::uint64_t bytes, std::uint64_t max_bytes);
// What a save over the limit says instead of sending.
std::string memory_limit_message(std::uint64_t max_bytes);

}  // namespace text
