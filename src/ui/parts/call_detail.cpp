/*
 * Builds the panel that opens below a call row and keeps it current. render_call_detail derives
 * the call's state, formats its arguments and stacks the sections in one vertical layout, leaving
 * out those with nothing to show. The helpers return widgets without a parent, and the layouts
 * they are added to adopt them. Two labels in the facts line get object names, by which
 * update_call_detail later finds them and rewrites them while the rest stays as it is. Clicks go
 * out through the shared CallRowContext, which the handlers capture and so keep alive.
 */
#include "ui/parts/call_detail.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "fmt/call_args.hpp"
#include "fmt/call_result.hpp"
#include "fmt/json_texts.hpp"
#include "fmt/result_lists.hpp"
#include "text/labels.hpp"
#include "text/masking.hpp"
#include "text/time_texts.hpp"
#include "ui/parts/call_cells.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/click_box.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/text.hpp"
#include "ui/widgets/wrap_row.hpp"

namespace halvane::ui::parts {
namespace {

using style::Role;
using widgets::qs;

// Compared with >= against a count of characters, not bytes: a message of 90 never gets its own
// section, one of 91 can.
constexpr std::size_t kLongMessageChars = 91;
constexpr int kCommandHeight = 360;
constexpr int kTailHeight = 280;
constexpr int kBlockRowHeight = 220;
// update_call_detail finds the labels by these names, so facts_line has to keep setting them on
// the same two labels.
constexpr const char* kJobStateId = "detail-job-state";
constexpr const char* kStartedAgoId = "detail-started-ago";
// The facts, fields and list items of a call's detail.
constexpr style::Face kDetailFace{12.5};

QString started_ago_text(const std::string& ago) { return qs("（" + ago + "）"); }

QString with_id(const char* prefix, std::uint64_t id) {
  return QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(id);
}

QLabel* faint(const QString& text) {
  return widgets::inked_label(text, kDetailFace, Role::text_faint);
}

QLabel* plain(const QString& text, Role ink) {
  return widgets::inked_label(text, kDetailFace, ink);
}

// A value and the faint remark after it, as one fact's value.
QWidget* value_with_remark(QWidget* value, const QString& remark) {
  auto* box = new QWidget;
  auto* layout = widgets::hbox(box);
  layout->addWidget(value);
  layout->addWidget(faint(remark));
  return box;
}

// Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10. For "é",
// stored as C3 A9, C3 & C0 is C0 and counts, while A9 & C0 is 80 and does not, which gives 1. A
// byte count would let Chinese text, at three bytes for a common character, reach the limit of 91
// after 31 characters.
std::size_t char_count(std::string_view text) {
  return std::size_t(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Needs call.exit_code to be set, which facts_line checks first. A call that is Ok in spite of a
// code such as 1 gets a remark that this was expected; in other states the number stands alone.
QWidget* exit_code_value(const api::CallEvent& call) {
  const std::int64_t code = *call.exit_code;
  const api::CallState state = api::call_state_of(call);
  QLabel* value = plain(QString::number(code), exit_code_ink(call));
  style::set_face(value, {kDetailFace.px, 600});
  value->setObjectName("call-exit");
  if (state == api::CallState::Ok && code != 0) return value_with_remark(value, "（符合预期）");
  return value;
}

QWidget* facts_line(const CallRowModel& m, const std::optional<fmt::CallArgs>& args,
                    const std::shared_ptr<const CallRowContext>& context) {
  const api::CallEvent& call = m.call;
  auto* line = new QWidget;
  auto* layout = new widgets::WrapRow(line, 18, 6, {0, 8, 0, 4});
  QLabel* tool = widgets::code_inline(qs(call.tool));
  style::set_face(tool, style::mono_face(11.5));
  layout->add(call_fact("工具", tool));
  if (const auto client = text::client_label(call.client)) {
    QWidget* value = plain(qs(*client), Role::text);
    if (call.session) value = value_with_remark(value, qs(" #" + *call.session));
    layout->add(call_fact("客户端", value));
  }
  if (m.project_label) {
    layout->add(call_fact("项目", plain(qs(*m.project_label), Role::text)));
  }
  if (call.exit_code) layout->add(call_fact("退出码", exit_code_value(call)));
  if (m.job) {
    QLabel* job_state = plain(qs(text::job_status_label(m.job->status)), Role::text);
    job_state->setObjectName(kJobStateId);
    layout->add(call_fact("后台任务", job_state));
  }
  auto* started =
      value_with_remark(plain(qs(text::format_local_time_dashed(call.ts_ms)), Role::text),
                        started_ago_text(m.started_ago));
  // value_with_remark adds the age last, so it is the last label found here. A label added after
  // it within this fact would get the name instead, and updates would overwrite the wrong text.
  started->findChildren<QLabel*>().back()->setObjectName(kStartedAgoId);
  layout->add(call_fact("开始", started));
  auto* actions = new QWidget;
  auto* buttons = widgets::hbox(actions, 6);
  // Only the id is needed here, so the button also appears when no listed job matched and the job
  // fact above is left out.
  if (call.job_id) {
    buttons->addWidget(widgets::BtnEl(with_id("job", call.id), "查看任务")
                           .icon(style::Icon::external)
                           .kind(widgets::BtnKind::Secondary)
                           .small()
                           .on_click([context, job = *call.job_id] { context->open_job(job); })
                           .render());
  }
  // Computed once and captured by value, so the handler does not depend on the model's lifetime.
  // It stays in step with the call because same_detail compares the whole call, and a difference
  // there leads to a new panel.
  const QString copy_text = qs(detail_copy_text(call, args));
  buttons->addWidget(
      widgets::BtnEl(with_id("copy", call.id), args && args->copy_text ? "复制命令" : "复制")
          .icon(style::Icon::copy)
          .kind(widgets::BtnKind::Secondary)
          .small()
          .on_click([context, copy_text] { context->copy(copy_text); })
          .render());
  layout->add(actions, true);
  return line;
}

QWidget* code(const QString& id, const std::string& text, int max_height) {
  return widgets::code_area(id, qs(text), max_height);
}

QWidget* column_of(QWidget* first, QWidget* second) {
  auto* box = new QWidget;
  auto* layout = widgets::vbox(box);
  layout->addWidget(first);
  layout->addWidget(second);
  return box;
}

// The click only passes the call's id to the context. The chevron and the raw texts change once a
// model with a different raw_open arrives, which same_detail treats as a reason to rebuild the
// panel.
QWidget* raw_toggle(const CallRowModel& m, const std::shared_ptr<const CallRowContext>& context) {
  auto* toggle = new widgets::ClickBox;
  toggle->setObjectName(with_id("raw", m.call.id));
  auto* layout = widgets::hbox(toggle, 4, {0, 12, 0, 0});
  auto* chevron = new Chevron(12, m.raw_open);
  layout->addWidget(chevron, 0, Qt::AlignVCenter);
  QLabel* label = plain("原始数据", Role::text_muted);
  style::set_face(label, {12, 600});
  layout->addWidget(label, 0, Qt::AlignVCenter);
  layout->addStretch(1);
  QObject::connect(toggle, &widgets::ClickBox::clicked, toggle,
                   [context, id = m.call.id] { context->toggle_raw(id); });
  return toggle;
}

QLabel* raw_label(const QString& text) {
  QLabel* label = widgets::group_label(text, false);
  label->setContentsMargins(0, 8, 0, 6);
  return label;
}

}  // namespace

std::string detail_copy_text(const api::CallEvent& call, const std::optional<fmt::CallArgs>& args) {
  if (args && args->copy_text) return text::mask_secrets(*args->copy_text);
  return text::mask_secrets(call.summary.empty() ? call.args : call.summary);
}

// A missing code is read as 0 and gets the success ink. With code 1, an Error call gets err_text
// and a call in another state the plain text ink.
Role exit_code_ink(const api::CallEvent& call) {
  const std::int64_t code = call.exit_code.value_or(0);
  if (code == 0) return Role::ok_text;
  return api::call_state_of(call) == api::CallState::Error ? Role::err_text : Role::text;
}

// A long message is dropped only if exit code and error output are both present; when either is
// missing, the length alone decides.
bool shows_message_section(const api::CallEvent& call) {
  return call.message && char_count(*call.message) >= kLongMessageChars &&
         (!call.exit_code || !call.stderr_text);
}

QWidget* call_fact(const QString& label, QWidget* value) {
  auto* fact = new QWidget;
  auto* layout = widgets::hbox(fact);
  QLabel* name = faint(label);
  name->setContentsMargins(0, 0, 6, 0);
  layout->addWidget(name, 0, Qt::AlignVCenter);
  layout->addWidget(value, 0, Qt::AlignVCenter);
  return fact;
}

QWidget* detail_section(const QString& title, bool alert, QWidget* body) {
  return column_of(widgets::group_label(title, alert), body);
}

// Renders a block row as a caption over a code area, and any other row as a label of fixed width
// beside a wrapping value. The index in a block's name counts all rows, not only blocks: with the
// prefix "args-7", a block in second place is "args-7-f1" even if no block precedes it.
QWidget* render_field_rows(const std::vector<fmt::FieldRow>& rows, const QString& id_prefix) {
  auto* box = new QWidget;
  box->setObjectName(id_prefix);
  auto* layout = widgets::vbox(box, 5);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const fmt::FieldRow& row = rows[i];
    if (row.block) {
      auto* block = new QWidget;
      auto* column = widgets::vbox(block, 4, {0, 4, 0, 0});
      column->addWidget(faint(qs(row.label)));
      column->addWidget(
          code(QStringLiteral("%1-f%2").arg(id_prefix).arg(i), row.value, kBlockRowHeight));
      layout->addWidget(block);
      continue;
    }
    auto* line = new QWidget;
    auto* columns = widgets::hbox(line, 16);
    QLabel* label = faint(qs(row.label));
    label->setFixedWidth(84);
    columns->addWidget(label, 0, Qt::AlignTop);
    QLabel* value =
        row.mono ? widgets::mono_selectable(qs(row.value), 12) : widgets::selectable(qs(row.value));
    if (!row.mono) style::set_face(value, kDetailFace);
    value->setWordWrap(true);
    widgets::set_ink(value, Role::text);
    widgets::grows(value);
    columns->addWidget(value, 1, Qt::AlignTop);
    layout->addWidget(line);
  }
  return box;
}

QWidget* render_item_list(const std::vector<fmt::ListItem>& items) {
  auto* box = new QWidget;
  auto* layout = widgets::vbox(box, 4);
  for (const fmt::ListItem& item : items) {
    auto* line = new QWidget;
    auto* columns = widgets::hbox(line, 12);
    QLabel* text = widgets::mono_selectable(qs(item.text), 12);
    text->setWordWrap(true);
    widgets::set_ink(text, Role::text);
    widgets::grows(text);
    columns->addWidget(text, 1, Qt::AlignTop);
    if (item.detail) {
      QLabel* detail = faint(qs(*item.detail));
      style::set_face(detail, {11.5});
      columns->addWidget(detail, 0, Qt::AlignTop);
    }
    layout->addWidget(line);
  }
  return box;
}

// Adds no section for an output that is missing or empty. `failed` affects only the title of the
// error output; the plain output is never marked as an alert.
void render_output_tails(QBoxLayout* panel, const api::CallEvent& call, bool failed) {
  if (call.stderr_text && !call.stderr_text->empty()) {
    panel->addWidget(detail_section(
        "错误输出（末尾）", failed,
        code(with_id("err", call.id), text::mask_secrets(*call.stderr_text), kTailHeight)));
  }
  if (call.stdout_text && !call.stdout_text->empty()) {
    panel->addWidget(detail_section(
        "输出（末尾）", false,
        code(with_id("out", call.id), text::mask_secrets(*call.stdout_text), kTailHeight)));
  }
}

// Both models must be expanded and agree on whether there is a job, as update_call_row ensures.
// The lookups are not checked for null: facts_line always creates the age label, and it creates
// the job label whenever the old model had a job.
void update_call_detail(QWidget* detail, const CallRowModel& from, const CallRowModel& to) {
  if (from.started_ago != to.started_ago) {
    detail->findChild<QLabel*>(kStartedAgoId)->setText(started_ago_text(to.started_ago));
  }
  if (from.job && to.job && from.job->status != to.job->status) {
    detail->findChild<QLabel*>(kJobStateId)->setText(qs(text::job_status_label(to.job->status)));
  }
}

QWidget* render_call_detail(const CallRowModel& m,
                            const std::shared_ptr<const CallRowContext>& context) {
  const api::CallEvent& call = m.call;
  const api::CallState state = api::call_state_of(call);
  // Aborted counts as failed for the place and the alert of the output tails, while the message
  // section below alerts for Error alone.
  const bool failed = state == api::CallState::Error || state == api::CallState::Aborted;
  const std::optional<fmt::CallArgs> args = fmt::format_call_args(call);

  widgets::BoxLook look;
  look.fill = widgets::Fill{Role::raised};
  auto* panel = new widgets::Box(look);
  panel->setObjectName(with_id("detail", call.id));
  auto* layout = widgets::vbox(panel, 0, {120, 4, 16, 16});
  layout->addWidget(facts_line(m, args, context));

  if (shows_message_section(call)) {
    QLabel* message = widgets::selectable(qs(text::mask_secrets(*call.message)));
    style::set_face(message, {13});
    message->setWordWrap(true);
    layout->addWidget(detail_section("说明", state == api::CallState::Error, message));
  }
  if (args && args->command) {
    const fmt::CommandBlock& command = *args->command;
    const std::string shown = command.prompt ? *command.prompt + " " + command.text : command.text;
    layout->addWidget(column_of(widgets::group_label(qs(command.title), false),
                                code(with_id("code", call.id), shown, kCommandHeight)));
  }
  // A failed call shows its output straight after the message and command, ahead of arguments and
  // results; otherwise the output follows the results. The two places test opposite values of
  // `failed`, so the tails are added once.
  if (failed) render_output_tails(layout, call, true);
  if (args && args->list) {
    layout->addWidget(
        detail_section(qs(args->list->title), false, render_item_list(args->list->items)));
  }
  if (args && !args->rows.empty()) {
    const bool other = args->command || args->list;
    layout->addWidget(detail_section(other ? "其他参数" : "参数", false,
                                     render_field_rows(args->rows, with_id("args", call.id))));
  } else if (!args) {
    // Reached when the arguments could not be formatted at all; formatted arguments without rows
    // get no section here.
    layout->addWidget(detail_section(
        "参数", false, code(with_id("args", call.id), text::mask_secrets(call.args), kTailHeight)));
  }
  const std::vector<fmt::FieldRow> result_rows = fmt::format_call_result(call);
  if (!result_rows.empty()) {
    layout->addWidget(
        detail_section("结果", false, render_field_rows(result_rows, with_id("res", call.id))));
  }
  if (const auto list = fmt::format_result_lists(call)) {
    layout->addWidget(detail_section(qs(list->title), false, render_item_list(list->items)));
  }
  if (!failed) render_output_tails(layout, call, false);

  layout->addWidget(raw_toggle(m, context));
  if (m.raw_open) {
    layout->addWidget(raw_label("参数"));
    layout->addWidget(code(with_id("raw-a", call.id), text::mask_secrets(call.args), kTailHeight));
    if (call.result) {
      layout->addWidget(raw_label("结果"));
      layout->addWidget(code(with_id("raw-r", call.id),
                             text::mask_secrets(fmt::pretty_json_text(*call.result)), kTailHeight));
    }
  }
  // The hint needs no removal of its own: leaving the Running state means the call has changed,
  // and update_call_row then replaces the panel.
  if (state == api::CallState::Running) {
    QLabel* waiting = widgets::hint("正在等待结果…");
    waiting->setContentsMargins(0, 10, 0, 0);
    layout->addWidget(waiting);
  }
  return panel;
}

}  // namespace halvane::ui::parts
