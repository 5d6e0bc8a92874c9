#pragma once

#include <string_view>

namespace text {

// Whether a query, fragment or path parameter of this name carries a credential. The name is read
// by words ("X-Amz-Signature", "refreshToken", "user[password]", "auth%5Btoken%5D"): a word is
// secret when it is a credential word ("key", "password") or one joined to a known prefix
// ("apikey", "appsecret"), so "keyword", "author" and "monkey" are not.
bool is_secret_parameter(std::string_view name);

}  // namespace text
