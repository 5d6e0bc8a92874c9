#pragma once

#include <QString>
#include <string_view>

namespace widgets {

// Our texts are UTF-8 in std::string; Qt wants them as QString.
inline QString qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace widgets
