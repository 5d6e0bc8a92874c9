// Texts from the core (error messages, times, versions, client ids) reach these functions
// unchecked: none may crash, read out of bounds or cut a character in half.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/api_error_message.hpp"
#include "base/unicode.hpp"
#include "text/device_texts.hpp"
#include "text/labels.hpp"
#include "text/time_texts.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto split = input.find('\n');
  const std::string_view code = input.substr(0, split);
  const std::string_view message = split == std::string_view::npos ? "" : input.substr(split + 1);
  const auto status = static_cast<std::uint16_t>(size * 37 % 700);

  text::api_error_message(status, code, message);
  text::number_after_phrase(message, code);
  text::format_local_time(input);
  text::device_last_seen(false, input, 1'797'386'400'000);
  text::component_version_line(input);
  text::project_label(std::nullopt, input);
  text::client_label(std::string(input));

  const auto cut = text::take_chars(input, size % 16);
  if (!input.starts_with(cut)) __builtin_trap();
  if (text::char_count(cut) > size % 16) __builtin_trap();
  return 0;
}
