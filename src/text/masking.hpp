#pragma once

#include <string>
#include <string_view>

namespace text {

// True when the text carries a credential in a form we can recognise: one of the service's token
// prefixes, an HTTP bearer credential ("Bearer ") or the opening of a PEM block ("-----BEGIN ").
bool contains_credential(std::string_view text);

// The text with every recognised credential replaced by "(已隐藏)": a token with its prefix, the
// credential after "Bearer ", a PEM block through its end line (or to the end of the text), and
// in an address ("scheme://…") its user-info and the values of parameters named like a secret
// ("api_key=", "access_token=", "password=").
std::string mask_secrets(std::string_view text);

// This computer's MCP address with its secret part replaced by twelve "•". An address without
// the capability prefix cannot show where its secret is, so it is masked whole.
std::string mask_mcp_address(std::string_view address);

}  // namespace text
