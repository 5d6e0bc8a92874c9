/*
 * Turns untyped JSON values into display text; a missing or unsuitable member gives nullptr, none
 * or "0" rather than an exception. Lookups start at member, whose pointer goes straight into
 * scalar_text or finite_number, since both accept nullptr. Values other than strings are printed
 * by dump, and shown_member_text adds masking on top.
 */
#include "fmt/json_texts.hpp"

#include <charconv>
#include <cmath>

#include "text/masking.hpp"
#include "text/number_clamp.hpp"

namespace fmt {
namespace {

// Values come from a parse, so their strings are valid UTF-8; a value built elsewhere must not
// throw either.
std::string dump(const api::Json& value, int indent) {
  return value.dump(indent, ' ', false, api::Json::error_handler_t::replace);
}

}  // namespace

std::string arg_value_text(const api::Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return dump(value, -1);
}

std::optional<std::string> scalar_text(const api::Json* value) {
  if (value == nullptr || !(value->is_number() || value->is_string())) return std::nullopt;
  return arg_value_text(*value);
}

std::string member_text(const api::Json& object, std::string_view key) {
  const api::Json* value = member(object, key);
  return value == nullptr ? "0" : arg_value_text(*value);
}

std::string pretty_json_text(std::string_view text) {
  const auto value = api::parse_json(text);
  return value.is_discarded() ? std::string(text) : pretty_json(value);
}

std::string pretty_json(const api::Json& value) { return dump(value, 2); }

std::string decimal_text(double value) {
  // Infinities equal their own truncation and are clamped here too; NaN equals nothing and goes on
  // to to_chars.
  if (std::trunc(value) == value) return std::to_string(text::clamp_to_i64(value));
  // The shortest form of a double takes at most 24 characters, so to_chars cannot run out of room.
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

const api::Json* member(const api::Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  // The pointer leads into `object`, so it must not outlive that object or a change to it.
  return it == object.end() ? nullptr : &*it;
}

std::optional<double> finite_number(const api::Json* value) {
  if (value == nullptr || !value->is_number()) return std::nullopt;
  const double number = value->get<double>();
  if (!std::isfinite(number)) return std::nullopt;
  return number;
}

std::optional<std::string> shown_member_text(const api::Json& object, std::string_view key) {
  auto shown = scalar_text(member(object, key));
  if (shown) *shown = text::mask_secrets(*shown);
  return shown;
}

}  // namespace fmt
