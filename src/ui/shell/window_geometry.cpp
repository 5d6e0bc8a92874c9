/*
 * Sizes and places the window from the display's rectangle, which may be absent.
 */
#include "ui/shell/window_geometry.hpp"

#include <algorithm>

namespace halvane::ui::shell {

QSize window_size(std::optional<QSize> display) {
  if (!display) return kMaxWindowSize;
  // A display 1000 wide gives 920; one 700 wide gives 620, raised to 720, so the window can be
  // larger than the display.
  const int width =
      std::max(std::min(display->width() - 80, kMaxWindowSize.width()), kMinWindowSize.width());
  const int height =
      std::max(std::min(display->height() - 130, kMaxWindowSize.height()), kMinWindowSize.height());
  return {width, height};
}

QRect window_bounds(std::optional<QRect> display) {
  const QSize size = window_size(display ? std::optional(display->size()) : std::nullopt);
  QRect bounds({0, 0}, size);
  if (display) bounds.moveCenter(display->center());
  return bounds;
}

}  // namespace halvane::ui::shell
