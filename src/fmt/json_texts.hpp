#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "api/json.hpp"

// Texts of the untyped JSON values in tool-call arguments and results.
namespace fmt {

// A number in JSON notation (30.0 stays "30.0"), a string unchanged, anything else as compact
// JSON.
std::string arg_value_text(const api::Json& value);

// `arg_value_text` of a number or a string; none for a missing value (nullptr) and other kinds.
std::optional<std::string> scalar_text(const api::Json* value);

// `arg_value_text` of a member of an object; "0" when the member is missing.
std::string member_text(const api::Json& object, std::string_view key);

// The text re-printed as JSON with two-space indentation; unchanged when it is not JSON.
std::string pretty_json_text(std::string_view text);

// The JSON value printed with two-space indentation.
std::string pretty_json(const api::Json& value);

// A real number in its shortest decimal form, an integral value without a decimal point and
// clamped to the 64-bit range.
std::string decimal_text(double value);

// The member under `key` of an object; nullptr when it is missing or `object` is no object.
const api::Json* member(const api::Json& object, std::string_view key);

// The value of a JSON number that is finite; none for anything else (nullptr included).
std::optional<double> finite_number(const api::Json* value);

// `scalar_text` of a member with its credentials masked, for showing.
std::optional<std::string> shown_member_text(const api::Json& object, std::string_view key);

}  // namespace fmt
