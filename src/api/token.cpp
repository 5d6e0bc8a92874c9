#include "api/token.hpp"

#include <fstream>
#include <mutex>
#include <sstream>

#include "base/unicode.hpp"
#include "base/utf8_lossy.hpp"
#include "datadir/guard.hpp"

namespace api {
namespace {

std::mutex token_mutex;
std::optional<std::string> token_cache;

std::optional<std::string> read_token_file() {
  std::ifstream file(datadir::require_data_home().data_dir / "local_api_token", std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) return std::nullopt;
  return token_from_file_text(text.str());
}

}  // namespace

std::optional<std::string> token_from_file_text(std::string_view file_text) {
  if (!text::is_valid_utf8(file_text)) return std::nullopt;
  const auto token = text::trim_white_space(file_text);
  if (token.empty()) return std::nullopt;
  for (unsigned char c : token) {
    if (c <= 0x20 || c == 0x7f) return std::nullopt;
  }
  return std::string(token);
}

std::optional<std::string> local_api_token() {
  std::lock_guard lock(token_mutex);
  if (!token_cache) token_cache = read_token_file();
  return token_cache;
}

void forget_local_api_token() {
  std::lock_guard lock(token_mutex);
  token_cache.reset();
}

}  // namespace api
