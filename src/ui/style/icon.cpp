/*
 * Turns an icon value into a tinted square pixmap. The value indexes a name table, the name
 * becomes an asset path, and the path is checked against the same table before the SVG is read
 * from the Qt resources. Drawing happens at device resolution, then one colour replaces whatever
 * the SVG painted. Finished pixmaps stay in a static cache without a lock, so calls must not
 * overlap on different threads.
 */
#include "ui/style/icon.hpp"

#include <QColor>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <array>

// The resource initialiser lives in a static library; naming it keeps the linker from dropping it.
static void load_icon_resources() { Q_INIT_RESOURCE(icons); }

namespace style {
namespace {

// Indexed by the value of Icon, so the order must follow the enum; swapping two names compiles but
// draws the wrong icons.
constexpr std::array<std::string_view, kIconCount> kNames = {
    "home",    "folder",       "terminal",    "plug",     "book",  "settings", "copy",
    "eye",     "eye-off",      "pause",       "play",     "plus",  "refresh",  "trash",
    "chevron", "chevron-left", "check",       "x",        "alert", "info",     "user",
    "monitor", "sliders",      "stop",        "external", "sun",   "moon",     "logo",
    "sidebar", "download",     "edit",        "activity", "file",  "search",   "git",
    "code",    "cube",         "clock",       "bolt",     "key",   "logout",   "spinner",
    "win-min", "win-max",      "win-restore",
};

struct PixmapKey {
  Icon icon;
  QRgb rgba;
  int px;
  // The ratio in hundredths, so 1.25 is stored as 125 and tiny floating-point differences share an
  // entry.
  int dpr_percent;
  bool operator==(const PixmapKey&) const = default;
};

size_t qHash(const PixmapKey& k, size_t seed = 0) {
  return qHashMulti(seed, static_cast<int>(k.icon), k.rgba, k.px, k.dpr_percent);
}

// Colours and sizes in use are few; the bound only guards against a caller animating a colour.
constexpr qsizetype kCacheLimit = 2048;

QPixmap render_tinted(const QByteArray& svg, const QColor& colour, int px, qreal dpr) {
  const int side = qMax(1, qRound(px * dpr));
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QSvgRenderer renderer(svg);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(0, 0, side, side));
  // SourceIn keeps the alpha already drawn and takes the colour from the fill, so only the SVG's
  // coverage matters, not its own colours.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(image.rect(), colour);
  painter.end();
  QPixmap pixmap = QPixmap::fromImage(std::move(image));
  pixmap.setDevicePixelRatio(dpr);
  return pixmap;
}

}  // namespace

std::string_view icon_name(Icon icon) {
  const auto i = static_cast<std::size_t>(icon);
  return i < kIconCount ? kNames[i] : std::string_view{};
}

std::string icon_path(Icon icon) {
  const std::string_view name = icon_name(icon);
  return name.empty() ? std::string{} : "app/" + std::string(name) + ".svg";
}

std::optional<QByteArray> icon_svg(std::string_view path) {
  constexpr std::string_view prefix = "app/", suffix = ".svg";
  if (!path.starts_with(prefix) || !path.ends_with(suffix)) return std::nullopt;
  // The prefix and suffix cannot overlap, so this length never wraps below zero: "app/eye.svg" has
  // 11 characters and leaves 3.
  const std::string_view name =
      path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
  if (std::find(kNames.begin(), kNames.end(), name) == kNames.end()) return std::nullopt;
  static const bool loaded = (load_icon_resources(), true);
  (void)loaded;
  QFile file(QStringLiteral(":/") + QString::fromUtf8(path.data(), qsizetype(path.size())));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

QPixmap icon_pixmap(Icon icon, const QColor& colour, int px, qreal dpr) {
  static QHash<PixmapKey, QPixmap> cache;
  const PixmapKey key{icon, colour.rgba(), px, qRound(dpr * 100)};
  if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
  const auto svg = icon_svg(icon_path(icon));
  if (!svg) return {};
  // The whole cache goes at once; pixmaps already handed out are separate handles and stay valid.
  if (cache.size() >= kCacheLimit) cache.clear();
  return *cache.insert(key, render_tinted(*svg, colour, px, dpr));
}

}  // namespace style
