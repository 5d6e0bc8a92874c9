/*
 * Loads a chosen file in steps that each can refuse it: size, read, size again, encoding. The user
 * gets one of two fixed messages, while the detail of a failed read goes to the log.
 */
#include "ui/pages/mcp/import_file.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/utf8_lossy.hpp"
#include "sys/log.hpp"

namespace halvane::ui::pages::mcp {
namespace {

constexpr const char* kReadFailed = "读取文件失败，请确认文件存在且可以打开。";
constexpr const char* kTooLarge = "文件太大（超过 1 MB），不像是 MCP 配置";

}  // namespace

std::expected<std::string, std::string> read_config_file(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) {
    sys::desktop_log("导入 MCP 配置:读取文件信息失败:" + error.message());
    return std::unexpected(kReadFailed);
  }
  if (size > kMaxConfigFileBytes) return std::unexpected(kTooLarge);
  std::ifstream file(path, std::ios::binary);
  // One byte past the limit tells a file that grew since its size was read.
  std::string text(kMaxConfigFileBytes + 1, '\0');
  // A file shorter than the buffer sets the end and fail bits, which is the normal case here, so
  // the check below asks only is_open() and bad(), and gcount() gives the real length.
  if (file) file.read(text.data(), std::streamsize(text.size()));
  if (!file.is_open() || file.bad()) {
    sys::desktop_log("导入 MCP 配置:读取文件失败:" + std::string(std::strerror(errno)));
    return std::unexpected(kReadFailed);
  }
  text.resize(std::size_t(file.gcount()));
  if (text.size() > kMaxConfigFileBytes) {
    return std::unexpected(kTooLarge);
  }
  if (!text::is_valid_utf8(text)) {
    sys::desktop_log("导入 MCP 配置:读取文件失败:文件不是有效的 UTF-8 文本");
    return std::unexpected(kReadFailed);
  }
  return text;
}

}  // namespace halvane::ui::pages::mcp
