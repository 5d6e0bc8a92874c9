#pragma once

#include <QByteArray>
#include <QPixmap>
#include <cstdint>
#include <optional>
#include <string_view>

class QColor;

namespace style {

// The application's line icons, in their fixed order; `none` stands for "no icon".
enum class Icon : std::uint8_t {
  home,
  folder,
  terminal,
  plug,
  book,
  settings,
  copy,
  eye,
  eye_off,
  pause,
  play,
  plus,
  refresh,
  trash,
  chevron,
  chevron_left,
  check,
  x,
  alert,
  info,
  user,
  monitor,
  sliders,
  stop,
  external,
  sun,
  moon,
  logo,
  sidebar,
  download,
  edit,
  activity,
  file,
  search,
  git,
  code,
  cube,
  clock,
  bolt,
  key,
  logout,
  spinner,
  win_min,
  win_max,
  win_restore,
  none,
};
inline constexpr std::size_t kIconCount = 45;

// The asset name, e.g. "eye-off"; empty for `none`.
std::string_view icon_name(Icon icon);

// The asset path "app/<name>.svg" of an icon; empty for `none`.
std::string icon_path(Icon icon);

// The SVG document of an asset path, which must be exactly "app/<name>.svg" for a known name.
std::optional<QByteArray> icon_svg(std::string_view path);

// The icon drawn as a square of `px` logical pixels in one colour: every pixel is the colour at
// some coverage, or transparent. Cached by icon, colour, size and device pixel ratio. A null
// pixmap for `none`.
QPixmap icon_pixmap(Icon icon, const QColor& colour, int px, qreal dpr = 1);

}  // namespace style
