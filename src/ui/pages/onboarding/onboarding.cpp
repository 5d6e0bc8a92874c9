/*
 * Hosts the first-run flow in a scrolling, centred column: a fixed logo row, a header that follows
 * the current step, and the view of that step. Each Store change runs reset, which asks
 * initial_step for the step, swaps the view through show_step if it differs, and requests a render
 * of the header. In preview mode the step comes from preview_step_, which select_step sets from
 * clicks on the progress bar.
 */
#include "ui/pages/onboarding/onboarding.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include "ui/pages/onboarding/auth_step.hpp"
#include "ui/pages/onboarding/device_step.hpp"
#include "ui/pages/onboarding/device_step_state.hpp"
#include "ui/pages/onboarding/done_step.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/click_box.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"

namespace halvane::ui::pages {
namespace {

using state::StatusLevel;
using style::Role;

constexpr int kColumnWidth = 440;
// Indexed by step number; the loop in render_progress runs over exactly these three.
constexpr const char* kStepLabels[] = {"登录账号", "登记这台电脑", "开始使用"};

// With step 1 current, circle 0 gets the soft "ok" fill, circle 1 the accent fill, and circle 2
// the panel fill with a border.
widgets::BoxLook circle_look(std::uint8_t index, std::uint8_t current) {
  widgets::BoxLook look;
  look.radius = widgets::kRound;
  if (index < current) {
    look.fill = widgets::Fill{Role::ok_soft};
  } else if (index == current) {
    look.fill = widgets::Fill{Role::accent, Role::accent_alt};
  } else {
    look.fill = widgets::Fill{Role::panel};
    look.border = Role::border_strong;
  }
  return look;
}

QWidget* circle(std::uint8_t index, std::uint8_t current) {
  auto* box = new widgets::Box(circle_look(index, current));
  box->setFixedSize(24, 24);
  auto* row = widgets::hbox(box);
  if (index < current) {
    row->addWidget(widgets::icon(style::Icon::check, Role::ok, 14), 0, Qt::AlignCenter);
    return box;
  }
  // Steps count from 0 but are shown from 1. Finished steps have already returned above with a
  // check mark in place of the number.
  QLabel* number = widgets::plain_label(QString::number(index + 1));
  style::set_face(number, {12, 600});
  if (index == current) {
    number->setStyleSheet(QStringLiteral("color: white;"));
  } else {
    widgets::set_ink(number, Role::text_faint);
  }
  row->addWidget(number, 0, Qt::AlignCenter);
  return box;
}

}  // namespace

// Levels not named here, including any added later, land on the device step, which has to be able
// to explain them.
std::uint8_t step_of(StatusLevel level) {
  switch (level) {
    case StatusLevel::SignedOut:
      return 0;
    case StatusLevel::Registered:
    case StatusLevel::SignedInHere:
      return 2;
    default:
      return 1;
  }
}

Onboarding::Onboarding(state::Store& store, bool preview, QWidget* parent)
    : QWidget(parent), store_(&store), preview_(preview), renders_(this, [this] { render(); }) {
  setObjectName("onboard");
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The page and the strip of the scroll bar beside it paint the page's colour: the scroll area
  // would show the platform's.
  widgets::BoxLook page_look;
  page_look.fill = widgets::Fill{Role::bg};
  auto* backdrop = new widgets::Box(page_look);
  widgets::vbox(this)->addWidget(backdrop);
  widgets::vbox(backdrop)->addWidget(scroll);
  auto* page = new widgets::Box(page_look);
  page->setObjectName("onboard-page");
  scroll->setWidget(page);
  // The column has the only non-zero stretch, so it grows first, up to its maximum of 440; the two
  // outer stretches share the rest. A page 1000 wide leaves 952 inside the margins, so 256 on each
  // side.
  auto* centre = widgets::hbox(page, 0, {24, 40, 24, 40});
  centre->addStretch(0);
  auto* body = new QWidget;
  body->setObjectName("onboard-column");
  body->setMaximumWidth(kColumnWidth);
  body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  centre->addWidget(body, 1, Qt::AlignTop);
  centre->addStretch(0);
  column_ = widgets::vbox(body, 0);

  auto* header = new QWidget;
  auto* header_row = widgets::hbox(header, 10, {0, 0, 0, 8});
  header_row->addWidget(widgets::icon(style::Icon::logo, Role::accent, 28), 0, Qt::AlignVCenter);
  QLabel* name = widgets::plain_label(QStringLiteral("Halvane"));
  style::set_face(name, {22, 650});
  widgets::set_ink(name, Role::text);
  header_row->addWidget(name, 0, Qt::AlignVCenter);
  header_row->addStretch(1);
  if (preview_) {
    column_->addWidget(
        widgets::status_pill(QStringLiteral("预览模式 · 点进度条切换步骤，提交不会生效"),
                             style::Tone::Warn, false),
        0, Qt::AlignLeft);
    column_->addSpacing(14);
  }
  column_->addWidget(header);
  // This stretch must stay the last item and exist before the first show_step, which inserts the
  // view just in front of it. Outside preview mode the column then holds two items, so the view
  // goes in at index 1.
  column_->addStretch(1);

  // The view has to be in the column before render runs, because render looks up its index to
  // place the header.
  step_ = initial_step();
  show_step(step_);
  connect(store_, &state::Store::changed, this, &Onboarding::reset);
  render();
}

std::uint8_t Onboarding::initial_step() const {
  // Store changes cannot move a preview, since reset gets back the step it already shows.
  if (preview_) return preview_step_;
  const state::StoreState& s = store_->state();
  const api::Status status = s.status.value_or(api::Status{});
  // The hold must match the status's auth revision, the same test derive_state uses, so both
  // classify a status alike.
  const bool hold = s.onboarding_hold && s.onboarding_hold->auth_revision == status.auth_revision;
  // A status that reports the registration before its reply keeps the device step, so that the
  // done step is built from the reply's hold, address included.
  if (s.registration_sent && !hold && status.logged_in) return 1;
  return step_of(state::classify_status(status, s.account, hold));
}

// Taking a widget out of a layout neither hides nor deletes it, so the old view is hidden at once
// to keep it from showing beside the new one. deleteLater leaves the deletion to the event loop,
// so code of the old view that is still running can finish.
void Onboarding::show_step(std::uint8_t step) {
  if (current_) {
    current_->hide();
    column_->removeWidget(current_);
    current_->deleteLater();
  }
  if (step == 0) {
    current_ = new AuthStep(*store_, preview_);
  } else if (step == 1) {
    current_ = new DeviceStep(*store_, preview_);
  } else {
    current_ = new DoneStep(*store_, preview_);
  }
  // Above the closing stretch.
  column_->insertWidget(column_->count() - 1, current_);
}

void Onboarding::reset() {
  const std::uint8_t step = initial_step();
  if (step != step_) {
    step_ = step;
    show_step(step);
  }
  // Requested even when the step stays the same, because the sign-in state shown in the header may
  // have changed.
  renders_.request();
}

void Onboarding::select_step(std::uint8_t step) {
  // Both fields are set together: initial_step returns preview_step_, so the next Store change
  // finds it equal to step_ and keeps the picked view.
  step_ = preview_step_ = step;
  show_step(step);
  renders_.request();
}

void Onboarding::render() {
  const auto& status = store_->state().status;
  // Signed out on a computer that is already registered: the header asks for the original account
  // and leaves out the progress bar.
  const bool relogin = !preview_ && status && !status->logged_in && status->device_registered;
  const int at = column_->indexOf(current_);
  // Header carries the changing values the builder needs. preview_, which render_progress also
  // reads, is fixed at construction.
  header_.place(column_, at, Header{relogin, step_}, [this](const Header& m) {
    auto* box = new QWidget;
    auto* column = widgets::vbox(box, 0, {0, 0, 0, 24});
    QLabel* subtitle = widgets::plain_label(
        m.relogin ? QStringLiteral("这台电脑已登记过。请用原来的账号重新登录，以管理账号和电脑。")
                  : QStringLiteral("让网页版 AI 助手使用这台电脑上的项目。三步就能用。"));
    subtitle->setObjectName("onboard-subtitle");
    style::set_face(subtitle, {14});
    subtitle->setWordWrap(true);
    widgets::set_ink(subtitle, Role::text_muted);
    column->addWidget(subtitle);
    if (!m.relogin) {
      column->addSpacing(22);
      column->addWidget(render_progress(m.step));
    }
    return box;
  });
}

QWidget* Onboarding::render_progress(std::uint8_t current) {
  auto* bar = new QWidget;
  bar->setObjectName("onboard-progress");
  auto* row = widgets::hbox(bar, 8);
  for (std::uint8_t i = 0; i < 3; ++i) {
    // A line goes before each step but the first, giving two lines for three steps; they take up
    // the spare width.
    if (i > 0) {
      widgets::BoxLook line;
      line.fill = widgets::Fill{Role::border};
      auto* rule = new widgets::Box(line);
      rule->setFixedHeight(1);
      rule->setMinimumWidth(16);
      row->addWidget(rule, 1, Qt::AlignVCenter);
    }
    // Only preview items are clickable. The cast below tells the two kinds apart and connects the
    // click.
    widgets::Box* item = preview_ ? new widgets::ClickBox : new widgets::Box;
    auto* item_row = widgets::hbox(item, 8);
    item_row->addWidget(circle(i, current), 0, Qt::AlignVCenter);
    QLabel* label = widgets::plain_label(QString::fromUtf8(kStepLabels[i]));
    style::set_face(label, {13, i == current ? 500 : 400});
    widgets::set_ink(label, i < current    ? Role::ok_text
                            : i == current ? Role::text
                                           : Role::text_faint);
    item_row->addWidget(label, 0, Qt::AlignVCenter);
    if (auto* click = qobject_cast<widgets::ClickBox*>(item)) {
      click->setObjectName(QStringLiteral("step-%1").arg(i));
      // The index is captured by value, so each item keeps its own step after the loop moves on.
      connect(click, &widgets::ClickBox::clicked, this, [this, i] { select_step(i); });
    }
    row->addWidget(item, 0, Qt::AlignVCenter);
  }
  return bar;
}

}  // namespace halvane::ui::pages
