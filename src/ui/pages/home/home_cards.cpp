/*
 * Builds the home page's callouts and counters from the Store's state. A callout takes two steps:
 * a model function picks what to show, or nullopt, and a render function turns that into a widget,
 * or nullptr, so a caller can compare models before building anything. The counters work the other
 * way: their cards are built once, and Counters compares each new model with the last one shown
 * and rewrites the texts. Clicks leave through the HomeLinks functions, which Counters copies when
 * it is built, so those must be filled in before then.
 */
#include "ui/pages/home/home_cards.hpp"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>

#include "text/connection.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/elided_label.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"

namespace halvane::ui::pages {
namespace {

using style::Icon;
using style::Role;
using widgets::BoxLook;
using widgets::BtnEl;
using widgets::BtnKind;
using widgets::Fill;

using widgets::qs;

// A callout's buttons, side by side at its right end; none when there are no buttons.
QWidget* callout_buttons(const std::vector<BtnEl>& buttons) {
  // A connection detail may ask for neither retry nor account; the callout then receives a null
  // button row.
  if (buttons.empty()) return nullptr;
  auto* row = new QWidget;
  auto* row_layout = widgets::hbox(row, 8);
  for (const BtnEl& el : buttons) row_layout->addWidget(el.render(), 0, Qt::AlignVCenter);
  return row;
}

BtnEl small_button(const QString& id, const QString& label, BtnKind kind,
                   const std::function<void()>& action) {
  BtnEl el(id, label);
  el.kind(kind).small();
  el.on_click(action);
  return el;
}

}  // namespace

// Sets up what stays the same for the card's life; both value labels start empty until show_stat
// fills them. Their object names derive from the id: "stat-calls" gives "stat-calls-value" and
// "stat-calls-sub".
StatCard::StatCard(const QString& id, const QString& label, Icon icon) {
  setObjectName(id);
  setCursor(Qt::PointingHandCursor);
  look_.fill = Fill{Role::panel};
  look_.border = Role::border;
  look_.radius = 14;
  look_.shadow = true;
  widgets::grows(this);
  auto* layout = widgets::vbox(this, 2, {17, 15, 17, 15});
  auto* label_row = new QWidget;
  auto* label_layout = widgets::hbox(label_row, 5);
  if (icon != Icon::none) label_layout->addWidget(widgets::icon(icon, Role::text_muted, 13));
  QLabel* label_text = widgets::plain_label(label);
  style::set_face(label_text, {12});
  widgets::set_ink(label_text, Role::text_muted);
  label_layout->addWidget(label_text, 1);
  layout->addWidget(label_row);
  value_ = widgets::plain_label(QString());
  value_->setObjectName(id + "-value");
  style::set_face(value_, {28, 650});
  layout->addWidget(value_);
  sub_ = new widgets::ElidedLabel(QString());
  sub_->setObjectName(id + "-sub");
  style::set_face(sub_, {12});
  widgets::set_ink(sub_, Role::text_faint);
  layout->addWidget(sub_);
}

// The button's own text is never set, as the figures live in child labels, so the accessible name
// has to be written here along with them. A value of "12" with the sub-text "3 running" is
// announced as "12 · 3 running".
void StatCard::show_stat(const StatValue& stat) {
  setAccessibleName(stat.value + " · " + stat.sub);
  value_->setText(stat.value);
  widgets::set_ink(value_, stat.colour);
  sub_->set_full_text(stat.sub);
}

// QAbstractButton leaves painting to its subclasses. This draws the box alone; the labels are
// child widgets and paint themselves on top.
void StatCard::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  widgets::paint_look(painter, rect(), look_, false, event->rect());
}

// The hover border is mixed from the palette at each entry, so a palette changed since the last
// hover is picked up. look_ is plain data that Qt does not watch, hence the update().
void StatCard::enterEvent(QEnterEvent* event) {
  const style::Pal& p = style::pal();
  look_.border = style::mix(p[Role::border], p[Role::accent], 0.45f);
  update();
  QAbstractButton::enterEvent(event);
}

void StatCard::leaveEvent(QEvent* event) {
  // Goes back to the role, not to a colour saved on entry, so the border again follows the
  // palette.
  look_.border = Role::border;
  update();
  QAbstractButton::leaveEvent(event);
}

BoxLook home_card_look() {
  BoxLook look;
  look.fill = Fill{Role::panel};
  look.border = Role::border;
  look.radius = 14;
  look.shadow = true;
  // The list cards read this value back as the bottom margin of their layouts, which ends their
  // content 16 above the widget's lower edge. Changing it here moves both together.
  look.margin_bottom = 16;
  look.clip = true;
  return look;
}

std::optional<text::ConnectionDetail> connection_callout_model(
    const std::optional<api::Status>& status) {
  if (!status) return std::nullopt;
  return text::connection_detail(*status);
}

QWidget* render_connection_callout(const std::optional<text::ConnectionDetail>& detail,
                                   const HomeLinks& links) {
  if (!detail) return nullptr;
  std::vector<BtnEl> buttons;
  if (detail->show_retry) {
    // Retry is offered even while a reconnection is under way, with a label that says to do it
    // now.
    const bool reconnecting = detail->cause == text::DetailCause::Reconnecting;
    buttons.push_back(small_button("stopped-retry", reconnecting ? "立即重试" : "重试",
                                   BtnKind::Primary, links.retry));
  }
  if (detail->show_account) {
    // One button at most is primary. With both shown, retry is primary and account secondary;
    // account alone becomes the primary one.
    buttons.push_back(small_button("stopped-account", "查看账号",
                                   detail->show_retry ? BtnKind::Secondary : BtnKind::Primary,
                                   links.open_account));
  }
  QWidget* callout = widgets::callout(detail->tone, qs(detail->text), callout_buttons(buttons));
  callout->setObjectName("stopped-callout");
  return callout;
}

std::optional<std::string> address_callout_model(const state::StoreState& s) {
  // The order matters, since each test reads through the one before it. The dismissed flag hides a
  // notice that the status still carries.
  if (!s.status || !s.status->notice ||
      api::notice_kind_of(*s.status->notice) != api::NoticeKind::AddressChanged ||
      s.address_notice_dismissed) {
    return std::nullopt;
  }
  return s.status->notice->text;
}

QWidget* render_address_callout(const std::optional<std::string>& notice, const HomeLinks& links) {
  if (!notice) return nullptr;
  QWidget* callout = widgets::callout(
      text::Tone::Warn, qs(*notice),
      callout_buttons(
          {small_button("addr-copy", "复制新地址", BtnKind::Primary, links.copy_address),
           small_button("addr-ack", "知道了", BtnKind::Secondary, links.ack_address)}));
  callout->setObjectName("addr-callout");
  return callout;
}

CountersModel counters_model(const state::StoreState& s) {
  return {calls_stat(s), jobs_stat(s), projects_stat(s)};
}

// The cards are created without a parent; adding them to this widget's layout hands them over to
// it.
Counters::Counters(const HomeLinks& links)
    : calls_(new StatCard("stat-calls", "活动", Icon::activity)),
      jobs_(new StatCard("stat-jobs", "后台任务", Icon::none)),
      projects_(new StatCard("stat-projects", "项目", Icon::none)) {
  auto* layout = widgets::hbox(this, 12, {0, 0, 0, 16});
  // The card is the context of its own connection, so the connection ends with it. The equal
  // stretch of 1 shares the spare width evenly among the three.
  const auto add = [&](StatCard* card, const std::function<void()>& action) {
    QObject::connect(card, &QAbstractButton::clicked, card, action);
    layout->addWidget(card, 1);
  };
  add(calls_, links.open_calls);
  add(jobs_, links.open_jobs);
  add(projects_, links.open_projects);
}

void Counters::show_model(const CountersModel& m) {
  // Nothing has been shown before the first call, so that one goes through; later calls with equal
  // figures stop here and leave the labels untouched.
  if (shown_ && *shown_ == m) return;
  calls_->show_stat(m.calls);
  jobs_->show_stat(m.jobs);
  projects_->show_stat(m.projects);
  shown_ = m;
}

}  // namespace halvane::ui::pages
