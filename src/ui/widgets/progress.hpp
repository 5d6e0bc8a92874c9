#pragma once

#include <QWidget>
#include <optional>

namespace widgets {

// The share of the track that a determinate bar fills: the percent clamped to 0..100.
double fill_fraction(float percent);

// A 6 px track with a determinate fill, or (without a percent) a bar of 35 % sliding through it
// every 1.2 s, a frame at each tick of the shared frame ticker while it is shown, keyed by the
// element id so a rebuilt bar keeps its phase.
class ProgressBar : public QWidget {
  Q_OBJECT
 public:
  ProgressBar(const QString& id, std::optional<float> percent, QWidget* parent = nullptr);
  ~ProgressBar() override;

  void set_percent(std::optional<float> percent);
  // The bar's rectangle inside the track at this moment.
  QRectF bar_rect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // Ticks only while shown and sliding.
  void follow_ticker();

  std::optional<float> percent_;
};

}  // namespace widgets
