/*
 * Runs the connection self-test and builds the widgets that show how it went. run() clears the
 * last outcome and starts the request, and the answer comes back through set_result(), which keeps
 * either a result or an error text. Starting, finishing and closing each emit changed().
 * run_button() and result_panel() build new widgets from the state at the time of the call and
 * don't update them later, so the embedding view has to ask for new ones after changed().
 */
#include "ui/parts/self_test_panel.hpp"

#include <QLabel>
#include <QPointer>

#include "ui/state/request_chain.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/controls.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"

namespace halvane::ui::parts {
namespace {

using style::Role;

// The heading of a finished run: `base` tints the box's border, and `error_line` tells whether the
// error text gets a line of its own under the title.
struct Verdict {
  QString title;
  Role base;
  Role title_ink;
  bool error_line;
};

// The error is looked at first, so it wins over a result. A test that ran but came back not ok
// gets the last verdict, and its steps then show which part failed.
Verdict verdict_of(const std::optional<api::SelfTest>& result, const QString& error) {
  if (!error.isEmpty()) return {"测试失败", Role::err, Role::err_text, true};
  if (result && result->ok) {
    return {"连接正常：AI 助手可以通过 MCP 地址使用这台电脑", Role::ok, Role::ok_text, false};
  }
  return {"连接有问题", Role::err, Role::err_text, false};
}

// With `towards` the border is a mix of the usual border colour and that role's, computed from the
// palette as it is when the box is built. Without it, as during a run, the border stays plain.
widgets::Box* result_box(std::optional<Role> towards) {
  widgets::BoxLook look;
  look.fill = widgets::Fill{Role::code_bg};
  look.border = Role::border;
  if (towards) {
    const style::Pal& p = style::pal();
    look.border = style::mix(p[Role::border], p[*towards], 0.35f);
  }
  look.radius = 11;
  return new widgets::Box(look);
}

// The box keeps 14 px from what stands above it.
QWidget* spaced(widgets::Box* box) {
  auto* holder = new QWidget;
  holder->setObjectName("selftest-result");
  widgets::vbox(holder, 0, {0, 14, 0, 0})->addWidget(box);
  return holder;
}

// Wraps by default, since step details and error messages can be of any length; a caller that
// needs a single line turns wrapping off again.
QLabel* ink_label(const QString& text, Role ink, int weight = QFont::Normal) {
  QLabel* label = widgets::inked_label(text, {13, weight}, ink);
  label->setWordWrap(true);
  return label;
}

// A state that is neither Ok nor Fail gets a muted dash, so it reads as neither passed nor failed.
QWidget* marker(api::StepState state) {
  if (state == api::StepState::Ok) return widgets::icon(style::Icon::check, Role::ok, 14);
  if (state == api::StepState::Fail) return widgets::icon(style::Icon::alert, Role::err, 14);
  return ink_label("–", Role::text_muted);
}

// Each row has a layout of its own, so the fixed widths of the mark (18) and the label (110) are
// what line the columns up from row to row. The detail takes the remaining width.
QWidget* step_row(const api::SelfTestStep& step) {
  const api::StepState state = api::step_state_of(step);
  const bool ok = state == api::StepState::Ok, fail = state == api::StepState::Fail;
  const Role row_ink = ok || fail ? Role::text : Role::text_muted;
  const Role detail_ink = fail ? Role::err_text : Role::text_muted;
  auto* row = new QWidget;
  auto* layout = widgets::hbox(row, 8);
  auto* mark_cell = new QWidget;
  mark_cell->setFixedWidth(18);
  widgets::vbox(mark_cell, 0, {0, 2, 0, 0})->addWidget(marker(state), 0, Qt::AlignHCenter);
  layout->addWidget(mark_cell, 0, Qt::AlignTop);
  QLabel* label = ink_label(QString::fromStdString(step.label), row_ink, 600);
  label->setFixedWidth(110);
  layout->addWidget(label, 0, Qt::AlignTop);
  QLabel* detail = ink_label(QString::fromStdString(step.detail), detail_ink);
  widgets::grows(detail);
  layout->addWidget(detail, 1, Qt::AlignTop);
  // Tests whether a time is there, not its value: a step that took 0 ms still shows "0 ms".
  if (step.ms) {
    QLabel* ms = ink_label(QString::number(*step.ms) + " ms", Role::text_muted);
    ms->setWordWrap(false);
    layout->addWidget(ms, 0, Qt::AlignTop);
  }
  return row;
}

}  // namespace

SelfTestPanel::SelfTestPanel(QObject* parent) : QObject(parent) {}

void SelfTestPanel::run() {
  if (running_) return;
  // The state is complete before changed() goes out, so a view that rebuilds inside the signal
  // already gets the disabled button and the waiting text.
  running_ = true;
  error_text_.clear();
  result_.reset();
  emit changed();
  halvane::ui::state::spawn_request(
      this, [] { return api::run_self_test(); },
      [](SelfTestPanel& panel, std::expected<api::SelfTest, api::ApiError> result) {
        panel.set_result(std::move(result));
      });
}

// Fills in one of the two outcomes and leaves the other alone, relying on run() having cleared
// both. This is also the one place that ends the running state; until it is called, run() returns
// at once.
void SelfTestPanel::set_result(std::expected<api::SelfTest, api::ApiError> result) {
  running_ = false;
  if (result) {
    result_ = std::move(*result);
  } else {
    error_text_ = QString::fromStdString(result.error().message);
  }
  emit changed();
}

// Leaves running_ alone, so closing does not cancel a run in flight and its outcome still appears.
void SelfTestPanel::close_result() {
  result_.reset();
  error_text_.clear();
  emit changed();
}

widgets::Button* SelfTestPanel::run_button(bool disabled) {
  auto el = widgets::BtnEl("selftest-run", running_ ? "测试中…" : "测试连接")
                .icon(style::Icon::bolt)
                .kind(widgets::BtnKind::Secondary)
                .disabled(disabled || running_);
  // The button belongs to the embedding view and may outlive the panel; a click then does nothing.
  el.on_click([panel = QPointer<SelfTestPanel>(this)] {
    if (panel) panel->run();
  });
  return el.render();
}

QWidget* SelfTestPanel::result_panel() {
  // A run in flight comes first and has no close button, as there is no outcome to dismiss yet.
  if (running_) {
    widgets::Box* box = result_box(std::nullopt);
    widgets::vbox(box, 0, {14, 12, 14, 12})
        ->addWidget(ink_label("正在测试连接，请稍候…", Role::text_muted));
    return spaced(box);
  }
  if (!result_ && error_text_.isEmpty()) return nullptr;
  const Verdict verdict = verdict_of(result_, error_text_);
  widgets::Box* box = result_box(verdict.base);
  auto* layout = widgets::vbox(box, 0, {14, 12, 14, 12});
  auto* header = new QWidget;
  auto* header_row = widgets::hbox(header, 8);
  QLabel* title = ink_label(verdict.title, verdict.title_ink, 600);
  widgets::grows(title);
  header_row->addWidget(title, 1, Qt::AlignVCenter);
  auto* close = widgets::icon_btn("selftest-close", style::Icon::x, "关闭测试结果");
  connect(close, &widgets::Mark::activated, this, [this] { close_result(); });
  header_row->addWidget(close, 0, Qt::AlignVCenter);
  layout->addWidget(header);
  if (verdict.error_line) layout->addWidget(ink_label(error_text_, Role::text_muted));
  // A failed request has no steps, so its box ends with the error line. A finished test lists its
  // steps even when all went well.
  if (result_) {
    auto* steps = new QWidget;
    steps->setObjectName("selftest-steps");
    auto* list = widgets::vbox(steps, 6, {0, 10, 0, 0});
    for (const api::SelfTestStep& step : result_->steps) list->addWidget(step_row(step));
    layout->addWidget(steps);
  }
  return spaced(box);
}

}  // namespace halvane::ui::parts
