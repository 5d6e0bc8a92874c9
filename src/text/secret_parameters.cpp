#include "text/secret_parameters.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/char_filters.hpp"

namespace text {
namespace {

constexpr std::array<std::string_view, 19> kCredentialWords = {
    "auth",     "authorization", "credential", "credentials", "jwt",  "key",    "pass",
    "passcode", "passphrase",    "passwd",     "password",    "pwd",  "secret", "session",
    "sessid",   "sessionid",     "sig",        "signature",   "token"};

// Words that names join to a credential word without a break: "apikey", "appsecret",
// "refreshtoken", "masterkey", and the session cookies of servlet containers ("jsessionid")
// and PHP ("phpsessid").
constexpr std::array<std::string_view, 16> kJoinedPrefixes = {
    "access", "api",   "app", "auth",    "bearer",  "client", "id",      "j",
    "master", "oauth", "php", "private", "refresh", "secret", "session", "user"};

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_upper(c) || is_lower(c) || is_digit(c); }

// The name with its %XX escapes read, so that "auth%5Btoken%5D" splits as "auth[token]" does.
std::string unescaped(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const std::string hex = name[i] == '%' ? leading_hex(name.substr(i + 1), 2) : std::string();
    if (hex.size() < 2) {
      out.push_back(name[i]);
      continue;
    }
    out.push_back(static_cast<char>(std::stoi(hex, nullptr, 16)));
    i += hex.size();
  }
  return out;
}

// Whether a new word begins at `i`, between two letters or digits: "apiKey", "oauth2Token",
// "AWS4Key" and "XMLToken" (the last capital of an acronym) change there.
bool starts_word(std::string_view name, std::size_t i) {
  const char before = name[i - 1];
  const char here = name[i];
  if (is_digit(before) != is_digit(here)) return true;
  if (is_lower(before) && is_upper(here)) return true;
  return is_upper(before) && is_upper(here) && i + 1 < name.size() && is_lower(name[i + 1]);
}

// The words of a name in lower case, split at every other character and at each change of case.
std::vector<std::string> name_words(std::string_view name) {
  std::vector<std::string> words;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    const bool separator = i == name.size() || !is_alnum(name[i]);
    if (!separator && (i == start || !starts_word(name, i))) continue;
    if (i > start) words.push_back(ascii_lower(name.substr(start, i - start)));
    start = separator ? i + 1 : i;
  }
  return words;
}

bool is_credential_word(std::string_view word) {
  return std::ranges::find(kCredentialWords, word) != kCredentialWords.end();
}

// A credential word, alone or joined to a known prefix.
bool is_secret_word(std::string_view word) {
  return is_credential_word(word) ||
         std::ranges::any_of(kJoinedPrefixes, [word](std::string_view prefix) {
           return word.starts_with(prefix) && is_credential_word(word.substr(prefix.size()));
         });
}

}  // namespace

bool is_secret_parameter(std::string_view name) {
  return std::ranges::any_of(name_words(unescaped(name)),
                             [](const std::string& word) { return is_secret_word(word); });
}

}  // namespace text
