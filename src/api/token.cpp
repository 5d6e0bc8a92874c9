#include "api/token.hpp"

#include <mutex>

#include "base/unicode.hpp"
#include "base/utf8_lossy.hpp"
#include "datadir/guard.hpp"
#include "sys/log.hpp"
#include "sys/regular_file.hpp"

namespace api {
namespace {

// A real token file holds one short line.
constexpr std::size_t kTokenFileLimit = 4096;

struct TokenState {
  std::mutex mutex;
  std::optional<std::string> cache;
  // Why the file was last unusable, so that a bad file read at every call is reported once.
  std::string told_failure;
};

// Never destroyed: requests on background threads may still read it while the process exits.
TokenState& token_state() {
  static auto* state = new TokenState;
  return *state;
}

std::optional<std::string> read_token_file() {
  const auto path = datadir::require_data_home().data_dir / "local_api_token";
  auto text = sys::read_regular_file(path, kTokenFileLimit);
  if (!text) {
    const std::string failure = text.error().text();
    std::string& told_failure = token_state().told_failure;
    if (!text.error().is_not_found() && failure != told_failure) {
      sys::desktop_log("本机 API 令牌文件不可用，当作没有令牌：" + path.string() + "：" + failure);
    }
    told_failure = failure;
    return std::nullopt;
  }
  token_state().told_failure.clear();
  return token_from_file_text(*text);
}

}  // namespace

std::optional<std::string> token_from_file_text(std::string_view file_text) {
  if (!text::is_valid_utf8(file_text)) return std::nullopt;
  const auto token = text::trim_white_space(file_text);
  if (token.empty()) return std::nullopt;
  for (std::size_t at = 0; at < token.size();) {
    if (text::is_control_or_separator(text::next_char(token, at))) return std::nullopt;
  }
  return std::string(token);
}

std::optional<std::string> local_api_token() {
  TokenState& state = token_state();
  std::lock_guard lock(state.mutex);
  if (!state.cache) state.cache = read_token_file();
  return state.cache;
}

void forget_local_api_token() {
  TokenState& state = token_state();
  std::lock_guard lock(state.mutex);
  state.cache.reset();
}

}  // namespace api
