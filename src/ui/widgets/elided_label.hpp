#pragma once

#include <QLabel>
#include <QString>

namespace widgets {

// One line of plain text that ends in "…" when its width does not hold it all. It can shrink to
// nothing; the full text stays readable in full_text().
class ElidedLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

  void set_full_text(const QString& text);
  const QString& full_text() const { return full_text_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void elide();

  QString full_text_;
};

}  // namespace widgets
