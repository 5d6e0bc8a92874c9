#pragma once

#include <string_view>

// Names a service's configuration may carry.
namespace mcp_import {

// An environment-variable name the core will pass on: 1 to 128 bytes of ASCII letters, digits
// and "_", not starting with a digit; never the core's own prefix "LUMAPORT_" nor
// "AUTHORIZATION" (letter case ignored).
bool is_valid_field_name(std::string_view name);

// A request-header name: one or more token characters of HTTP (letters, digits and
// "!#$%&'*+-.^_`|~").
bool is_valid_header_name(std::string_view name);

}  // namespace mcp_import
