#include "text/masking.hpp"

#include <array>
#include <optional>
#include <utility>

#include "product.hpp"

namespace text {
namespace {
constexpr std::string_view kBearer = "Bearer ";
constexpr std::string_view kPemBegin = "-----BEGIN ";
constexpr std::string_view kPemEnd = "-----END ";
constexpr std::string_view kHidden = "(已隐藏)";
constexpr std::string_view kBullets = "••••••••••••";
constexpr std::array<std::string_view, 3> kTokenPrefixes = {
    product::kCapabilityTokenPrefix, product::kSessionTokenPrefix, product::kDeviceTokenPrefix};

bool is_token_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

// The characters of a bearer credential (b64token of the HTTP bearer scheme).
bool is_bearer_char(char c) {
  return is_token_char(c) || c == '.' || c == '~' || c == '+' || c == '/' || c == '=';
}

std::size_t token_end(std::string_view text, std::size_t from) {
  while (from < text.size() && is_token_char(text[from])) ++from;
  return from;
}

// Where the PEM block that begins at `begin` ends: after the line of its end boundary, or at the
// end of the text when the block is cut off.
std::size_t pem_end(std::string_view text, std::size_t begin) {
  std::size_t end = text.find(kPemEnd, begin);
  if (end == std::string_view::npos) return text.size();
  end = text.find('\n', end);
  return end == std::string_view::npos ? text.size() : end;
}

// The credential that starts at `pos`, as [start of the hidden part, end); nothing otherwise.
std::optional<std::pair<std::size_t, std::size_t>> credential_at(std::string_view text,
                                                                 std::size_t pos) {
  std::string_view rest = text.substr(pos);
  for (auto prefix : kTokenPrefixes) {
    if (rest.starts_with(prefix)) return std::pair{pos, token_end(text, pos + prefix.size())};
  }
  if (rest.starts_with(kBearer)) {
    std::size_t end = pos + kBearer.size();
    while (end < text.size() && is_bearer_char(text[end])) ++end;
    return std::pair{pos + kBearer.size(), end};
  }
  if (rest.starts_with(kPemBegin)) return std::pair{pos, pem_end(text, pos)};
  return std::nullopt;
}
}  // namespace

bool contains_credential(std::string_view text) {
  for (auto marker : kTokenPrefixes) {
    if (text.find(marker) != std::string_view::npos) return true;
  }
  return text.find(kBearer) != std::string_view::npos ||
         text.find(kPemBegin) != std::string_view::npos;
}

std::string mask_secrets(std::string_view text) {
  std::string masked;
  std::size_t copied = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    auto credential = credential_at(text, pos);
    if (!credential) {
      ++pos;
      continue;
    }
    masked.append(text.substr(copied, credential->first - copied));
    masked.append(kHidden);
    copied = pos = credential->second;
  }
  masked.append(text.substr(copied));
  return masked;
}

std::string mask_mcp_address(std::string_view address) {
  const std::size_t prefix = address.find(product::kCapabilityTokenPrefix);
  if (prefix == std::string_view::npos) return std::string(kBullets);
  const std::size_t secret = prefix + product::kCapabilityTokenPrefix.size();
  std::string masked(address.substr(0, secret));
  masked.append(kBullets);
  masked.append(address.substr(token_end(address, secret)));
  return masked;
}

}  // namespace text
