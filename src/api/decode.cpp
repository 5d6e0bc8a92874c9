/*
 * Reads single JSON values into C++ scalars and strings, and words the errors for reads that fail.
 * The record, optional and vector templates of the header end in these `read` overloads, chosen by
 * the member's type, and pass along the kind name a field may carry. An overload writes `out` only
 * when it succeeds. Errors leave here with an empty key, which `read_field` then fills with the
 * innermost record key.
 */
#include "api/decode.hpp"

#include <limits>

namespace api::decode_detail {
namespace {

// A field made by `count_field` brings "usize", so its errors say that rather than "u64".
std::string_view or_default(std::string_view kind_name, std::string_view fallback) {
  return kind_name.empty() ? fallback : kind_name;
}

// Only kinds go into the text: a string read as a number gives "invalid type: string, expected
// u64".
DecodeError mismatch(std::string_view problem, const Json& value, std::string_view expected) {
  std::string what(problem);
  what.append(": ").append(found_kind(value)).append(", expected ").append(expected);
  return DecodeError{std::move(what), {}};
}

}  // namespace

std::string_view found_kind(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer";
    case Json::value_t::number_float:
      return "floating point";
    case Json::value_t::string:
      return "string";
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    // Binary and discarded values end here.
    default:
      return "value";
  }
}

DecodeError invalid_type(const Json& value, std::string_view expected) {
  return mismatch("invalid type", value, expected);
}

DecodeError invalid_value(const Json& value, std::string_view expected) {
  return mismatch("invalid value", value, expected);
}

DecodeError too_long(std::size_t length) {
  return {"invalid length " + std::to_string(length) + ", expected fewer elements in array", {}};
}

DecodeError missing_field(std::string_view key) {
  return {"missing field `" + std::string(key) + "`", {}};
}

// `needed` is the position of the first absent required field, counted from one, not the record's
// full length: if the third field is required, an array of one gives "expected struct ... with 3
// elements".
DecodeError too_short_for_required(std::size_t length, std::string_view record,
                                   std::size_t needed) {
  return {"invalid length " + std::to_string(length) + ", expected struct " + std::string(record) +
              " with " + std::to_string(needed) + (needed == 1 ? " element" : " elements"),
          {}};
}

Decoded<void> read(const Json& value, std::string& out, std::string_view kind_name) {
  if (!value.is_string())
    return std::unexpected(invalid_type(value, or_default(kind_name, "a string")));
  out = value.get_ref<const std::string&>();
  return {};
}

Decoded<void> read(const Json& value, bool& out, std::string_view kind_name) {
  if (!value.is_boolean())
    return std::unexpected(invalid_type(value, or_default(kind_name, "a boolean")));
  out = value.get<bool>();
  return {};
}

Decoded<void> read(const Json& value, std::uint64_t& out, std::string_view kind_name) {
  const auto expected = or_default(kind_name, "u64");
  // This test must come first, because `is_number_integer` is also true for unsigned values, and
  // one above the signed maximum would turn negative below and be refused.
  if (value.is_number_unsigned()) {
    out = value.get<std::uint64_t>();
    return {};
  }
  if (value.is_number_integer()) {
    // Values built in code (and "-0") may be signed without being negative.
    const auto signed_value = value.get<std::int64_t>();
    if (signed_value < 0) return std::unexpected(invalid_value(value, expected));
    out = static_cast<std::uint64_t>(signed_value);
    return {};
  }
  return std::unexpected(invalid_type(value, expected));
}

Decoded<void> read(const Json& value, std::uint32_t& out, std::string_view kind_name) {
  const auto expected = or_default(kind_name, "u32");
  std::uint64_t wide = 0;
  // Passing `expected` on makes a failure in the wider read name "u32", not "u64".
  if (auto read_wide = read(value, wide, expected); !read_wide) return read_wide;
  // 4294967295 still fits; 4294967296 is an invalid value, not cut down to 0.
  if (wide > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(invalid_value(value, expected));
  }
  out = static_cast<std::uint32_t>(wide);
  return {};
}

Decoded<void> read(const Json& value, std::int64_t& out, std::string_view kind_name) {
  const auto expected = or_default(kind_name, "i64");
  if (value.is_number_unsigned()) {
    const auto wide = value.get<std::uint64_t>();
    // Without this check 9223372036854775808, one past the maximum, would wrap to a negative
    // number.
    if (wide > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::unexpected(invalid_value(value, expected));
    }
    out = static_cast<std::int64_t>(wide);
    return {};
  }
  if (value.is_number_integer()) {
    out = value.get<std::int64_t>();
    return {};
  }
  return std::unexpected(invalid_type(value, expected));
}

Decoded<void> read(const Json& value, double& out, std::string_view kind_name) {
  // Integers pass too, so 5 reads as 5.0; beyond 2^53 they may be rounded.
  if (!value.is_number()) return std::unexpected(invalid_type(value, or_default(kind_name, "f64")));
  out = value.get<double>();
  return {};
}

Decoded<void> read(const Json& value, Json& out, std::string_view) {
  out = value;
  return {};
}

}  // namespace api::decode_detail
