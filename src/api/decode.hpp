#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "api/json.hpp"

// Reading records from parsed reply values. A record is an ordered list of fields (`fields()`),
// read from an object by key or from an array by position; keys it does not define are skipped,
// absent keys keep the field's empty value, null is accepted only by optional fields, and one
// value of the wrong type fails the whole record.
namespace api {

// Why a value could not be read. `what` names the JSON kind that was found and the kind that
// was expected, never the value itself, so the text is safe to log; `key` is the innermost
// record key involved (empty for the outer value).
struct DecodeError {
  std::string what;
  std::string key;

  std::string log_text() const { return key.empty() ? what : what + " (key `" + key + "`)"; }
};

template <class T>
using Decoded = std::expected<T, DecodeError>;

template <class Record, class Member>
struct Field {
  std::string_view key;
  Member Record::*member;
  // How the kind is named in errors when the C++ type alone does not say it ("usize").
  std::string_view kind_name = {};
  bool required = false;
};

template <class Record, class Member>
constexpr Field<Record, Member> field(std::string_view key, Member Record::*member) {
  return {key, member};
}

// An unsigned 64-bit count ("usize" in errors); stored like any u64.
template <class Record>
constexpr Field<Record, std::uint64_t> count_field(std::string_view key,
                                                   std::uint64_t Record::*member) {
  return {key, member, "usize"};
}

// A field with no empty value: its absence fails the record.
template <class Record, class Member>
constexpr Field<Record, Member> required_field(std::string_view key, Member Record::*member) {
  return {key, member, {}, true};
}

template <class T>
concept Record = requires {
  { T::kName } -> std::convertible_to<std::string_view>;
  T::fields();
};

namespace decode_detail {

std::string_view found_kind(const Json& value);
DecodeError invalid_type(const Json& value, std::string_view expected);
DecodeError invalid_value(const Json& value, std::string_view expected);
DecodeError too_long(std::size_t length);
DecodeError missing_field(std::string_view key);
DecodeError too_short_for_required(std::size_t length, std::string_view record, std::size_t needed);

Decoded<void> read(const Json& value, std::string& out, std::string_view kind_name);
Decoded<void> read(const Json& value, bool& out, std::string_view kind_name);
Decoded<void> read(const Json& value, std::uint64_t& out, std::string_view kind_name);
Decoded<void> read(const Json& value, std::uint32_t& out, std::string_view kind_name);
Decoded<void> read(const Json& value, std::int64_t& out, std::string_view kind_name);
Decoded<void> read(const Json& value, double& out, std::string_view kind_name);
Decoded<void> read(const Json& value, Json& out, std::string_view kind_name);

template <Record T>
Decoded<T> read_record(const Json& value);
template <Record T>
Decoded<void> read(const Json& value, T& out, std::string_view);
template <class T>
Decoded<void> read(const Json& value, std::optional<T>& out, std::string_view kind_name);
template <class T>
Decoded<void> read(const Json& value, std::vector<T>& out, std::string_view kind_name);

template <Record T>
Decoded<void> read(const Json& value, T& out, std::string_view) {
  auto record = read_record<T>(value);
  if (!record) return std::unexpected(std::move(record.error()));
  out = std::move(*record);
  return {};
}

template <class T>
Decoded<void> read(const Json& value, std::optional<T>& out, std::string_view kind_name) {
  if (value.is_null()) {
    out.reset();
    return {};
  }
  return read(value, out.emplace(), kind_name);
}

template <class T>
Decoded<void> read(const Json& value, std::vector<T>& out, std::string_view kind_name) {
  if (!value.is_array()) return std::unexpected(invalid_type(value, "a sequence"));
  out.clear();
  out.reserve(value.size());
  for (const auto& element : value) {
    if (auto read_one = read(element, out.emplace_back(), kind_name); !read_one) return read_one;
  }
  return {};
}

template <class R, class M>
Decoded<void> read_field(const Field<R, M>& f, const Json& value, R& out) {
  auto result = read(value, out.*(f.member), f.kind_name);
  if (!result && result.error().key.empty()) result.error().key = std::string(f.key);
  return result;
}

template <Record T>
constexpr std::size_t field_count() {
  return std::tuple_size_v<decltype(T::fields())>;
}

template <Record T>
Decoded<T> read_by_key(const Json& object) {
  static constexpr auto fields = T::fields();
  T out{};
  std::array<bool, field_count<T>()> seen{};
  for (const auto& [key, value] : object.template get_ref<const Json::object_t&>()) {
    Decoded<void> result;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (void)((std::get<I>(fields).key == key
                  ? (seen[I] = true, result = read_field(std::get<I>(fields), value, out), true)
                  : false) ||
             ...);
    }
    (std::make_index_sequence<field_count<T>()>{});
    if (!result) return std::unexpected(std::move(result.error()));
  }
  std::optional<DecodeError> missing;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (void)(((std::get<I>(fields).required && !seen[I])
                ? (missing = missing_field(std::get<I>(fields).key), true)
                : false) ||
           ...);
  }
  (std::make_index_sequence<field_count<T>()>{});
  if (missing) return std::unexpected(std::move(*missing));
  return out;
}

template <Record T>
Decoded<T> read_by_position(const Json& array) {
  static constexpr auto fields = T::fields();
  T out{};
  Decoded<void> result;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (void)((
        (I < array.size()
             ? (result = read_field(std::get<I>(fields), array[I], out), !result.has_value())
             : (std::get<I>(fields).required &&
                (result = std::unexpected(too_short_for_required(array.size(), T::kName, I + 1)),
                 true))) ||
        ...));
  }
  (std::make_index_sequence<field_count<T>()>{});
  if (!result) return std::unexpected(std::move(result.error()));
  if (array.size() > field_count<T>()) return std::unexpected(too_long(array.size()));
  return out;
}

template <Record T>
Decoded<T> read_record(const Json& value) {
  if (value.is_object()) return read_by_key<T>(value);
  if (value.is_array()) return read_by_position<T>(value);
  return std::unexpected(invalid_type(value, std::string("struct ") + std::string(T::kName)));
}

}  // namespace decode_detail

// Reads a whole reply value as T: a record, a list of records, or any field type.
template <class T>
Decoded<T> decode(const Json& value) {
  T out{};
  if (auto result = decode_detail::read(value, out, {}); !result) {
    return std::unexpected(std::move(result.error()));
  }
  return out;
}

}  // namespace api
