#pragma once

#include <QColor>
#include <QFrame>
#include <optional>
#include <vector>

#include "ui/style/ink.hpp"

namespace widgets {

// A solid colour, or a vertical gradient from `top` to `bottom`.
struct Fill {
  style::Ink top;
  std::optional<style::Ink> bottom = std::nullopt;
};

enum Side : unsigned { kTop = 1, kRight = 2, kBottom = 4, kLeft = 8, kAllSides = 15 };

// Radius that rounds the shorter side fully.
inline constexpr double kRound = 9999;

// The width of a box's coloured bar along its left edge.
inline constexpr int kLeftBarWidth = 3;

struct BoxLook {
  std::optional<Fill> fill;
  std::optional<Fill> hover_fill;
  std::optional<style::Ink> border;
  unsigned border_sides = kAllSides;
  double radius = 0;
  // The small two-layer drop shadow (black at 10 %, 1 px down), drawn inside the bottom pixel row.
  bool shadow = false;
  // Space kept free below the painted box (a bottom margin); the box's layout keeps it too.
  int margin_bottom = 0;
  // Children are clipped to the rounded box and the border is drawn over them.
  bool clip = false;
  // A bar of kLeftBarWidth down the left edge, below a top rule, over the fill (square boxes).
  std::optional<style::Ink> left_bar;
};

// Paints a look into a rectangle with the palette in force. `exposed`, when given, is the part
// that needs painting; inside the flat middle of the box it is filled without the rounded shapes.
void paint_look(QPainter& painter, const QRectF& rect, const BoxLook& look, bool hovered,
                const QRect& exposed = {});

// A container painted from a look. Colours follow the palette in force at every paint.
class Box : public QFrame {
  Q_OBJECT
 public:
  explicit Box(BoxLook look = {}, QWidget* parent = nullptr);

  const BoxLook& look() const { return look_; }
  void set_look(BoxLook look);

  // The colours the box lays under `area` (its own coordinates) as it paints now, lowest first,
  // when they are flat colours there; nothing when it paints more (a corner, a border, a
  // gradient). A subclass that paints beyond its look answers for that part here.
  virtual std::optional<std::vector<QColor>> flat_layers(const QRect& area) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void childEvent(QChildEvent* event) override;

 private:
  QRectF painted_rect() const;
  void update_clip();

  BoxLook look_;
  // Draws the border over the children of a clipping box.
  QWidget* border_ = nullptr;
};

}  // namespace widgets
