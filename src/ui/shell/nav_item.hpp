#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>

#include "ui/style/icon.hpp"

class QLabel;

namespace halvane::ui::shell {

// One navigation row of the sidebar. It spans the sidebar's full width and paints its row inset by
// the sidebar's 10 px padding, so the current item's marker bar can sit in that padding.
class NavItem final : public QWidget {
  Q_OBJECT
 public:
  NavItem(const QString& label, style::Icon icon, std::optional<std::uint64_t> badge,
          bool collapsed, bool current, QWidget* parent = nullptr);

  static constexpr int kInset = 10;

  // The count beside the label, or the dot on the icon when collapsed; none without a count.
  void set_badge(std::optional<std::uint64_t> badge);

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QRectF row_rect() const;
  void place_dot();

  QString label_;
  bool collapsed_;
  bool current_;
  bool pressed_ = false;
  QLabel* pill_ = nullptr;
  QWidget* dot_ = nullptr;
};

}  // namespace halvane::ui::shell
