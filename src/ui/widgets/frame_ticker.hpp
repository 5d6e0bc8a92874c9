#pragma once

#include <QObject>
#include <QTimer>
#include <vector>

class QWidget;

namespace widgets {

// The one clock of the animated controls (spinners, sliding bars). It runs at a modest rate only
// while some control is shown, and repaints only the controls that are on screen at that moment,
// all in the same frame, so the window paints once per frame however many controls turn.
class FrameTicker : public QObject {
 public:
  // Eight frames a second: enough for a small spinner to read as turning, and each frame
  // repaints every layer beneath it.
  static constexpr int kFrameMs = 125;

  static FrameTicker& instance();

  // From the control's show and hide events, and its destructor.
  void attach(QWidget* control);
  void detach(QWidget* control);

  bool running() const { return timer_.isActive(); }

 private:
  FrameTicker();
  void tick();

  QTimer timer_;
  std::vector<QWidget*> controls_;
};

}  // namespace widgets
