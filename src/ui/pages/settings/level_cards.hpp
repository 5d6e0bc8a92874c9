#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QGridLayout;

namespace widgets {
class ClickBox;
class RadioMark;
}  // namespace widgets

namespace halvane::ui::pages::settings {

// The four computer-control levels as cards "cu-0" … "cu-3": one row of four while the window is
// at least 1000 px wide, two rows of two below that. The cards are built once and follow the
// level and the busy flag in place; a click reports its level even while busy, and the owner
// decides to ignore it.
class LevelCards : public QWidget {
  Q_OBJECT
 public:
  explicit LevelCards(std::function<void(std::int64_t)> on_click, QWidget* parent = nullptr);

  // A level outside 0 to 3 marks no card. While busy the cards show the arrow cursor.
  void set_state(std::optional<std::int64_t> level, bool busy);
  int columns() const { return columns_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct Card {
    widgets::ClickBox* box;
    widgets::RadioMark* radio;
  };

  void follow_window();
  void lay_out(int columns);

  QGridLayout* grid_;
  std::array<Card, 4> cards_{};
  QPointer<QWidget> window_;
  int columns_ = 0;
};

}  // namespace halvane::ui::pages::settings
