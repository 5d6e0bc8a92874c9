#include "ui/widgets/backdrop.hpp"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <vector>

#include "ui/widgets/box.hpp"

namespace widgets {
namespace {

// A plain container: QWidget itself, painting no background of any kind.
bool paints_nothing(const QWidget& widget) {
  return widget.metaObject() == &QWidget::staticMetaObject && !widget.autoFillBackground() &&
         !widget.testAttribute(Qt::WA_StyledBackground);
}

// A sibling stacked below `child` that reaches into `area` (parent coordinates) paints there too.
bool overlapped_from_below(const QWidget& child, const QRect& area) {
  for (const QObject* object : child.parentWidget()->children()) {
    if (object == &child) return false;
    const auto* sibling = qobject_cast<const QWidget*>(object);
    if (sibling && !sibling->isWindow() && sibling->isVisible() &&
        sibling->geometry().intersects(area)) {
      return true;
    }
  }
  return false;
}

// Blended by the same raster painter that paints the window, so the colour matches to the bit.
// A spinner asks the same question every frame: the last answer is kept.
QColor blend(const std::vector<QColor>& nearest_first) {
  static std::vector<QColor> last_layers;
  static QColor last_colour;
  if (nearest_first == last_layers) return last_colour;
  QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
  pixel.fill(Qt::transparent);
  QPainter painter(&pixel);
  for (auto layer = nearest_first.rbegin(); layer != nearest_first.rend(); ++layer) {
    painter.fillRect(pixel.rect(), *layer);
  }
  painter.end();
  last_layers = nearest_first;
  last_colour = pixel.pixelColor(0, 0);
  return last_colour;
}

}  // namespace

std::optional<QColor> flat_backdrop(const QWidget& widget) {
  std::vector<QColor> layers;
  QRect area = widget.rect();
  for (const QWidget* child = &widget; !child->isWindow(); child = child->parentWidget()) {
    const QWidget* parent = child->parentWidget();
    area.translate(child->pos());
    if (overlapped_from_below(*child, area)) return std::nullopt;
    const auto* box = qobject_cast<const Box*>(parent);
    if (!box) {
      if (!paints_nothing(*parent)) return std::nullopt;
      continue;
    }
    const std::optional<std::vector<QColor>> own = box->flat_layers(area);
    if (!own) return std::nullopt;
    for (auto layer = own->rbegin(); layer != own->rend(); ++layer) {
      layers.push_back(*layer);
      if (layer->alpha() == 255) return blend(layers);
    }
  }
  return std::nullopt;
}

}  // namespace widgets
