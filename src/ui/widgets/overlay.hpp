#pragma once

#include <QPointer>
#include <QWidget>

namespace widgets {

// The backdrop of a modal dialog: it covers its parent widget entirely, follows its size, takes
// every mouse event over it so nothing beneath can be hovered or clicked, and centres its content
// with 20 px around it, as wide as its maximum width allows.
class Overlay : public QWidget {
  Q_OBJECT
 public:
  explicit Overlay(const QString& id, QWidget* parent = nullptr);

  void set_content(QWidget* content);
  QWidget* content() const { return content_; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void follow_parent();
  void place_content();

  QPointer<QWidget> content_;
  QPointer<QWidget> followed_;
};

}  // namespace widgets
