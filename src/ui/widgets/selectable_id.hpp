#pragma once

#include <QString>
#include <cstdint>
#include <source_location>
#include <string_view>

namespace widgets {

// SipHash-1-3 with both keys 0.
std::uint64_t siphash13(std::string_view bytes);

// "sel-" and 16 lower-case hex digits of the hash of the text and its call site, so the same
// text at the same call site keeps its element id from render to render.
QString selectable_id(const QString& text, const std::source_location& at);

}  // namespace widgets
