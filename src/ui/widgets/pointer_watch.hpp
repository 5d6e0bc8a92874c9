#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace widgets {

// Reports the pointer coming over a widget (or any of its children) and leaving it. Moving
// between the widget's children is no leave. The watch lives as long as the widget.
class PointerWatch : public QObject {
 public:
  PointerWatch(QWidget* watched, std::function<void(bool over)> changed);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void(bool)> changed_;
};

}  // namespace widgets
