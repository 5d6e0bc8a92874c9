#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ui/style/icon.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/mark.hpp"

namespace widgets {

struct SegmentLook {
  QString label;
  style::Icon icon = style::Icon::none;
  std::optional<QString> count;
};

// One choice of a segmented control.
class SegmentButton : public Mark {
  Q_OBJECT
 public:
  SegmentButton(const QString& id, SegmentLook look, bool compact, QWidget* parent = nullptr);

  void set_selected(bool selected);
  bool selected() const { return selected_; }
  const std::optional<QString>& count() const { return look_.count; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int count_width() const;

  SegmentLook look_;
  bool compact_;
  bool selected_ = false;
};

// The strip of choices. It keeps no selection of its own beyond what the caller last rendered:
// a click (also on the selected choice) calls on_select with the choice's position.
class SegmentedBar : public Box {
  Q_OBJECT
 public:
  SegmentedBar(const QString& prefix, std::vector<SegmentLook> items, bool normal,
               std::function<void(std::size_t)> on_select, QWidget* parent = nullptr);

  // The choice at this position is drawn selected; none for no match.
  void set_selected(std::optional<std::size_t> index);
  const std::vector<SegmentButton*>& buttons() const { return buttons_; }

 private:
  std::vector<SegmentButton*> buttons_;
  std::shared_ptr<std::function<void(std::size_t)>> on_select_;
};

}  // namespace widgets
