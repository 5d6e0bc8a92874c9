#pragma once

#include <QRect>
#include <QSize>
#include <optional>

namespace halvane::ui::shell {

inline constexpr QSize kMinWindowSize{720, 520};
inline constexpr QSize kMaxWindowSize{1120, 760};

// The display less 80 × 130, at most 1120 × 760 and then at least 720 × 520 (the lower bound wins
// on small displays); 1120 × 760 without a display.
QSize window_size(std::optional<QSize> display);

// That size centred on the display's rectangle.
QRect window_bounds(std::optional<QRect> display);

}  // namespace halvane::ui::shell
