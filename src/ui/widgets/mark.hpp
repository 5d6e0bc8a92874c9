#pragma once

#include <QAbstractButton>

namespace widgets {

// Base of the small painted controls (switch, check mark, radio mark, icon button). They keep no
// state of their own: a click emits activated(), and the caller renders the new state. An inert
// control ignores clicks and keys, and a programmatic click() never reaches activated().
class Mark : public QAbstractButton {
  Q_OBJECT
 public:
  explicit Mark(QWidget* parent = nullptr);

  bool inert() const { return inert_; }
  void set_inert(bool inert);

 signals:
  void activated();

 protected:
  void nextCheckState() override {}
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool inert_ = false;
};

}  // namespace widgets
