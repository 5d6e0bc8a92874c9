#pragma once

#include <QWidget>

#include "ui/style/ink.hpp"

namespace widgets {

// The busy mark: the spinner icon turning once every 0.8 s, a frame at each tick of the shared
// frame ticker while it is shown. Its phase is keyed by the element id, so a spinner rebuilt under
// the same id keeps turning where it was.
class Spinner : public QWidget {
  Q_OBJECT
 public:
  Spinner(const QString& id, style::Ink ink, int px, QWidget* parent = nullptr);
  ~Spinner() override;

  // The rotation in radians that the next paint uses.
  double angle() const;
  void set_ink(style::Ink ink);
  void set_opacity(double opacity);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  style::Ink ink_;
  int px_;
  double opacity_ = 1;
};

}  // namespace widgets
