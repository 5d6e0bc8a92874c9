#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

namespace widgets {

// The backdrop of a modal dialog: it covers its parent widget entirely, follows its size, takes
// every mouse event over it so nothing beneath can be hovered or clicked, and centres its content
// with 20 px around it, as wide as its maximum width allows. Content that changes its height keeps
// its top edge while it fits. A press on the content never reaches the backdrop.
class Overlay : public QWidget {
  Q_OBJECT
 public:
  explicit Overlay(const QString& id, QWidget* parent = nullptr);

  void set_content(QWidget* content);
  QWidget* content() const { return content_; }
  // Hangs the content this far below the top edge instead of centring it, with no space kept
  // below it.
  void set_top(int px);

 signals:
  // A left press on the backdrop beside the content.
  void backdrop_pressed();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  enum class Placing { Centre, Keep };

  void follow_parent();
  void place_content(Placing placing = Placing::Centre);

  QPointer<QWidget> content_;
  QPointer<QWidget> followed_;
  std::optional<int> top_;
};

}  // namespace widgets
