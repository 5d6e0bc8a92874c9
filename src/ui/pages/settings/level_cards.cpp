/*
 * Builds a clickable card per computer-control level, shows which one is current, and lays the
 * cards out in a grid that adapts to the window. The constructor creates the boxes and radio marks
 * once and files them by level number in cards_, which set_state and lay_out then walk. Clicks go
 * straight to the callback and change nothing here; the selection moves only when set_state is
 * called. Showing the widget, or resizing the window it watches, leads through follow_window to
 * lay_out.
 */
#include "ui/pages/settings/level_cards.hpp"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "text/computer_level.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/click_box.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/small_controls.hpp"

namespace halvane::ui::pages::settings {
namespace {

using widgets::qs;

constexpr int kWideWindow = 1000;

widgets::BoxLook card_look(bool selected) {
  widgets::BoxLook look;
  look.radius = 10;
  if (selected) {
    look.border = style::Role::accent;
    look.fill = widgets::Fill{style::Role::accent_soft};
  } else {
    look.border = style::Role::border_strong;
    look.fill = widgets::Fill{style::Role::panel};
    look.hover_fill = widgets::Fill{style::Role::hover};
  }
  return look;
}

QWidget* card_heading(const text::ComputerLevelTexts& texts, widgets::RadioMark* radio) {
  auto* heading = new QWidget;
  auto* row = widgets::hbox(heading, 8);
  // The mark only displays state. Letting mouse events through leaves a click on it to the card
  // around it, so the whole card acts as one target.
  radio->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(radio, 0, Qt::AlignVCenter);
  QLabel* label = widgets::plain_label(qs(texts.label));
  style::set_face(label, {13.5, 500});
  widgets::set_ink(label, style::Role::text);
  row->addWidget(label, 0, Qt::AlignVCenter);
  if (texts.badge) {
    QLabel* badge = widgets::plain_label(qs(*texts.badge));
    style::set_face(badge, {11.5});
    widgets::set_ink(badge, style::Role::text_faint);
    row->addWidget(badge, 0, Qt::AlignVCenter);
  }
  row->addStretch(1);
  return heading;
}

}  // namespace

LevelCards::LevelCards(std::function<void(std::int64_t)> on_click, QWidget* parent)
    : QWidget(parent) {
  setObjectName("level-cards");
  grid_ = new QGridLayout(this);
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setSpacing(10);
  for (const text::ComputerLevelTexts& texts : text::computer_levels()) {
    const auto value = static_cast<std::int64_t>(texts.level);
    auto* box = new widgets::ClickBox(card_look(false));
    box->setObjectName(QStringLiteral("cu-%1").arg(value));
    auto* column = widgets::vbox(box, 6, {14, 12, 14, 12});
    auto* radio = widgets::radio(false);
    column->addWidget(card_heading(texts, radio));
    QLabel* description = widgets::plain_label(qs(texts.description));
    style::set_face(description, {12.5});
    widgets::set_ink(description, style::Role::text_muted);
    description->setWordWrap(true);
    column->addWidget(description);
    column->addStretch(1);
    connect(box, &widgets::ClickBox::clicked, this, [on_click, value] { on_click(value); });
    // The level's number is the index, unchecked, so the levels must be distinct and cover 0 to 3:
    // lay_out and set_state use every slot.
    cards_[std::size_t(value)] = {box, radio};
  }
  // Must follow the loop, since it places the boxes. columns_ starts at 0, so this first call is
  // not skipped as unchanged.
  lay_out(2);
}

void LevelCards::set_state(std::optional<std::int64_t> level, bool busy) {
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    // With no level set this is false for every card, so all marks are cleared.
    const bool selected = level && *level == std::int64_t(i);
    cards_[i].box->set_look(card_look(selected));
    cards_[i].box->setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    cards_[i].radio->set_selected(selected);
  }
}

bool LevelCards::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Resize) follow_window();
  return QWidget::eventFilter(watched, event);
}

void LevelCards::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  follow_window();
}

void LevelCards::follow_window() {
  QWidget* top = window();
  // The widget may have moved to another window since the last call, so the filter moves along
  // with it.
  if (top != window_) {
    if (window_) window_->removeEventFilter(this);
    window_ = top;
    if (top != this) top->installEventFilter(this);
  }
  lay_out(top->width() >= kWideWindow ? 4 : 2);
}

void LevelCards::lay_out(int columns) {
  // Resize events arrive in quick succession; the grid is touched only when the column count
  // changes.
  if (columns == columns_) return;
  columns_ = columns;
  for (const Card& card : cards_) grid_->removeWidget(card.box);
  for (int i = 0; i < int(cards_.size()); ++i) {
    // Card 3 lands in row 1, column 1 with two columns, and in row 0, column 3 with four.
    grid_->addWidget(cards_[std::size_t(i)].box, i / columns, i % columns);
  }
  // Columns no longer used go back to stretch 0; otherwise, after going from four to two, the
  // empty ones would still claim width.
  for (int c = 0; c < int(cards_.size()); ++c) grid_->setColumnStretch(c, c < columns ? 1 : 0);
}

}  // namespace halvane::ui::pages::settings
