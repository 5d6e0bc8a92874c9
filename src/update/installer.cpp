/*
 * Decides whether downloaded installer bytes may be used for a given version. The key and
 * signature texts are unwrapped from Base64, then parsed and checked by the minisign functions.
 * The "file:" and "version:" fields of the trusted comment are read after that check has passed,
 * because the global signature is what vouches for them. The expected file name is rebuilt from
 * the caller's version, so a genuine signature made for another installer is still refused.
 * Failures come back as text for the user.
 */
#include "update/installer.hpp"

#include <algorithm>

#include "product.hpp"
#include "base/unicode.hpp"
#include "base/utf8_lossy.hpp"
#include "text/version.hpp"
#include "update/minisign.hpp"
#include "update/trust_anchors.hpp"
#include "update/update_texts.hpp"

namespace update {
namespace {
constexpr std::string_view kNotVerified =
    "安装包没有通过安全校验，已取消更新。请稍后重试，或到官网下载最新安装包。";
constexpr std::size_t kMaxVersionBytes = 64;

// The plain ASCII ranges keep the answer independent of the locale. "/" is not among them, so a
// version cannot add a path component to the file name.
bool version_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-';
}

// Base64 text that must decode to a UTF-8 file.
std::optional<std::string> decoded_file(std::string_view base64) {
  auto decoded = minisign::decode_base64(base64);
  if (!decoded || !text::is_valid_utf8(*decoded)) return std::nullopt;
  return decoded;
}

// Writes `signature` only after the check has passed, so on false the caller's object is unchanged
// and its comment must not be read.
bool signed_by_key(std::string_view public_key, std::string_view data,
                   std::string_view signature_text, minisign::Signature& signature) {
  const auto key_file = decoded_file(public_key);
  // The signature text is trimmed first because decode_base64 refuses white space around its
  // input.
  const auto signature_file = decoded_file(text::trim_white_space(signature_text));
  if (!key_file || !signature_file) return false;
  const auto key = minisign::parse_public_key(*key_file);
  auto parsed = minisign::parse_signature(*signature_file);
  if (!key || !parsed || !minisign::verify(*key, *parsed, data)) return false;
  signature = std::move(*parsed);
  return true;
}
}  // namespace

std::expected<std::string, std::string> installer_file_name(std::string_view version) {
  if (version.empty() || version.size() > kMaxVersionBytes ||
      !std::ranges::all_of(version, version_char)) {
    return std::unexpected(std::string(texts::kFeedInvalid));
  }
  return "Halvane-" + std::string(version) + "-arm64.dmg";
}

std::optional<std::string_view> trusted_comment_field(std::string_view comment,
                                                      std::string_view key) {
  // With "timestamp:1", a TAB and "file:a.dmg", the key "file:" fails on the first field, 12
  // characters are dropped, and the second field gives "a.dmg". The result is a view, so the
  // comment must outlive it.
  for (;;) {
    const auto tab = comment.find('\t');
    // Without a TAB, `tab` is npos and substr takes the whole rest, so the last field is tested
    // before the loop gives up.
    const std::string_view field = comment.substr(0, tab);
    if (field.starts_with(key)) return text::trim_white_space(field.substr(key.size()));
    if (tab == std::string_view::npos) return std::nullopt;
    comment.remove_prefix(tab + 1);
  }
}

std::expected<void, std::string> verify_update_signature(std::string_view data,
                                                         std::string_view signature,
                                                         std::string_view version) {
  return verify_update_signature(trust_anchors().update_public_key, data, signature, version);
}

std::expected<void, std::string> verify_update_signature(std::string_view public_key,
                                                         std::string_view data,
                                                         std::string_view signature,
                                                         std::string_view version) {
  minisign::Signature checked;
  if (!signed_by_key(public_key, data, signature, checked)) {
    return std::unexpected(std::string(kNotVerified));
  }
  auto file_name = installer_file_name(version);
  if (!file_name) return std::unexpected(file_name.error());
  const auto signed_file = trusted_comment_field(checked.trusted_comment, "file:");
  const auto signed_version = trusted_comment_field(checked.trusted_comment, "version:");
  if (!signed_file || *signed_file != *file_name || !signed_version) {
    return std::unexpected(std::string(texts::kMismatch));
  }
  // A signed "v1.2.3" matches the version "1.2.3". The caller's version is not stripped, so it
  // must come without the "v".
  const std::string_view bare_version = text::without_leading_v(*signed_version);
  if (bare_version != version || !text::parse_version(product::kVersion, bare_version)) {
    return std::unexpected(std::string(texts::kMismatch));
  }
  return {};
}

}  // namespace update
