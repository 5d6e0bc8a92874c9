#pragma once

#include <QWidget>

class QLabel;
class QHBoxLayout;

namespace widgets {

// Inline link text in the accent colour. It does nothing by itself: the caller connects clicked.
class Link : public QWidget {
  Q_OBJECT
 public:
  Link(const QString& id, const QString& text, QWidget* parent = nullptr);

  QLabel* label() const { return label_; }
  // Further children (an icon after the text) go here.
  QHBoxLayout* row() const;

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLabel* label_;
};

}  // namespace widgets
