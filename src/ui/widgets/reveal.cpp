#include "ui/widgets/reveal.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace widgets {
namespace {

// Space left above the target when the view scrolls to it.
constexpr int kSpaceAbove = 16;

QScrollArea* scroll_area_of(QWidget* widget) {
  for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(w)) return area;
  }
  return nullptr;
}

void reveal_top(QWidget* target) {
  QScrollArea* area = scroll_area_of(target);
  if (!area || !area->widget() || !target->isVisible()) return;
  QScrollBar* bar = area->verticalScrollBar();
  const int top = target->mapTo(area->widget(), QPoint(0, 0)).y();
  if (top >= bar->value() && top < bar->value() + area->viewport()->height() / 2) return;
  bar->setValue(top - kSpaceAbove);
}

// Posted below the normal priority, it runs after the layout requests that are queued now and
// those they queue in turn, up to the scroll area's new range. It goes with its target.
class LaidOutReveal final : public QObject {
 public:
  explicit LaidOutReveal(QWidget* target) : QObject(target) {
    QCoreApplication::postEvent(this, new QEvent(type()), Qt::LowEventPriority);
  }

  bool event(QEvent* event) override {
    if (event->type() != type()) return QObject::event(event);
    reveal_top(static_cast<QWidget*>(parent()));
    deleteLater();
    return true;
  }

 private:
  static QEvent::Type type() {
    static const auto registered = static_cast<QEvent::Type>(QEvent::registerEventType());
    return registered;
  }
};

}  // namespace

void reveal_when_laid_out(QWidget* target) { new LaidOutReveal(target); }

}  // namespace widgets
