#include "text/masking.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "product.hpp"
#include "text/secret_parameters.hpp"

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

// The characters that end an address written inside other text (or inside JSON).
bool ends_address(char c) {
  return static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '\'' || c == '<' || c == '>' ||
         c == '`' || c == '\\';
}

// Appends the query and fragment parameters of an address (the text after its "?" or "#"), each
// secret-looking value hidden.
void append_masked_parameters(std::string& out, std::string_view parameters) {
  while (true) {
    const std::size_t end = std::min(parameters.find_first_of("&#;"), parameters.size());
    const std::string_view parameter = parameters.substr(0, end);
    const std::size_t equals = parameter.find('=');
    if (equals != std::string_view::npos && equals + 1 < parameter.size() &&
        is_secret_parameter(parameter.substr(0, equals))) {
      out.append(parameter.substr(0, equals + 1));
      out.append(kHidden);
    } else {
      out.append(parameter);
    }
    if (end == parameters.size()) return;
    out.push_back(parameters[end]);
    parameters.remove_prefix(end + 1);
  }
}

// Appends the path of an address, the values of secret-looking path parameters (the text after a
// ";" in a segment, as in "/app;jsessionid=…") hidden.
void append_masked_path(std::string& out, std::string_view path) {
  while (true) {
    const std::size_t end = std::min(path.find('/'), path.size());
    const std::string_view segment = path.substr(0, end);
    const std::size_t parameters = segment.find(';');
    if (parameters == std::string_view::npos) {
      out.append(segment);
    } else {
      out.append(segment.substr(0, parameters + 1));
      append_masked_parameters(out, segment.substr(parameters + 1));
    }
    if (end == path.size()) return;
    out.push_back('/');
    path.remove_prefix(end + 1);
  }
}

// Appends an address from just after its "://": the user-info (a name, a password or a token
// alone) hidden whole, and secret-looking parameter values hidden.
void append_masked_address(std::string& out, std::string_view address) {
  const std::size_t authority_end = std::min(address.find_first_of("/?#"), address.size());
  const std::size_t at = address.substr(0, authority_end).rfind('@');
  if (at != std::string_view::npos) {
    out.append(kHidden);
    address.remove_prefix(at);
  }
  const std::size_t path_end = std::min(address.find_first_of("?#"), address.size());
  append_masked_path(out, address.substr(0, path_end));
  if (path_end == address.size()) return;
  out.push_back(address[path_end]);
  append_masked_parameters(out, address.substr(path_end + 1));
}

std::string mask_address_secrets(std::string_view text) {
  constexpr std::string_view kSchemeEnd = "://";
  std::string masked;
  std::size_t copied = 0;
  for (std::size_t found = text.find(kSchemeEnd); found != std::string_view::npos;
       found = text.find(kSchemeEnd, copied)) {
    const std::size_t start = found + kSchemeEnd.size();
    std::size_t end = start;
    while (end < text.size() && !ends_address(text[end])) ++end;
    masked.append(text.substr(copied, start - copied));
    append_masked_address(masked, text.substr(start, end - start));
    copied = end;
  }
  masked.append(text.substr(copied));
  return masked;
}

std::string mask_credentials(std::string_view text) {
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
}  // namespace

bool contains_credential(std::string_view text) {
  for (auto marker : kTokenPrefixes) {
    if (text.find(marker) != std::string_view::npos) return true;
  }
  return text.find(kBearer) != std::string_view::npos ||
         text.find(kPemBegin) != std::string_view::npos;
}

std::string mask_secrets(std::string_view text) {
  return mask_credentials(mask_address_secrets(text));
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
