/*
 * Turns a call into a row widget and updates that widget as new data arrives. call_row_model
 * condenses the call, its matched job, the flags and the current time into a model;
 * render_call_row builds widgets from it, and update_call_row compares the old model with the new
 * one to touch only what differs. A row is a CallBlock whose column holds the frame at index 0
 * and, while expanded, the detail at index 1, an order the update relies on. When update_call_row
 * returns false it has changed nothing, and the row has to be built anew.
 */
#include "ui/parts/call_row.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <optional>
#include <utility>

#include "text/labels.hpp"
#include "text/masking.hpp"
#include "text/time_texts.hpp"
#include "ui/parts/call_cells.hpp"
#include "ui/parts/call_detail.hpp"
#include "ui/style/animation.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/elided_label.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/frame_ticker.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/replace_widget.hpp"

namespace halvane::ui::parts {
namespace {

using style::Role;
using widgets::BoxLook;

constexpr const char* kNoteId = "call-note";
constexpr const char* kChevronId = "call-chevron";

QString row_id(std::uint64_t id) { return QStringLiteral("call-%1").arg(id); }
QString glyph_id(std::uint64_t id) { return QStringLiteral("glyph-%1").arg(id); }
QString fresh_id(std::uint64_t id) { return QStringLiteral("fresh-%1").arg(id); }

BoxLook block_look() {
  BoxLook look;
  look.border = Role::border;
  look.border_sides = widgets::kTop;
  return look;
}

// The row and its open detail under one rule. A fresh call's block fades from the accent tint
// once; the fade is keyed by call id, so a block built again later does not replay it.
class CallBlock final : public widgets::Box {
 public:
  CallBlock(std::uint64_t id, bool fresh) : Box(block_look()), fresh_(fresh) {
    if (fresh) setObjectName(fresh_id(id));
    widgets::vbox(this, 0, {0, 1, 0, 0});
  }
  // The ticker is a shared instance that outlives the block, so it must not be left holding a
  // destroyed widget.
  ~CallBlock() override { widgets::FrameTicker::instance().detach(this); }

  QVBoxLayout* column() const { return static_cast<QVBoxLayout*>(layout()); }

  // The tint is painted here and not by Box, whose layers would leave it out, so no layers are
  // given until the fade is over.
  std::optional<std::vector<QColor>> flat_layers(const QRect& area) const override {
    if (fade_progress() < 1) return std::nullopt;
    return Box::flat_layers(area);
  }

 protected:
  // Painting drives the fade: a frame painted before the end attaches the block to the ticker, and
  // the first one after it detaches the block. The tint goes down before Box paints, so the rule
  // stays on top.
  void paintEvent(QPaintEvent* event) override {
    if (fresh_) {
      const double t = fade_progress();
      if (t < 1) {
        QPainter(this).fillRect(rect(), style::to_qcolor(style::fade_step(style::pal(), t)));
        widgets::FrameTicker::instance().attach(this);
      } else {
        widgets::FrameTicker::instance().detach(this);
      }
    }
    Box::paintEvent(event);
  }
  void hideEvent(QHideEvent*) override { widgets::FrameTicker::instance().detach(this); }

 private:
  // The object name is the key of the fade, so a fresh block has to keep the name its constructor
  // set. Blocks that are not fresh have no such name and count as finished.
  double fade_progress() const {
    if (!fresh_) return 1;
    return style::AnimClock::instance().progress(objectName(), style::kFadePeriodMs, false);
  }

  bool fresh_;
};

// An open row is raised; the rest of its look (hover, stripe) stays.
void set_frame_open(CallRowFrame* frame, bool open) {
  BoxLook look = frame->look();
  look.fill = open ? std::optional(widgets::Fill{Role::raised}) : std::nullopt;
  frame->set_look(std::move(look));
}

// The label must be the ElidedLabel that render_frame made, as the cast is not checked. Without a
// note it is hidden but kept, so a later update can show it again.
void show_note(QLabel* label, const std::optional<CallNote>& note) {
  label->setVisible(note.has_value());
  if (!note) return;
  static_cast<widgets::ElidedLabel*>(label)->set_full_text(QString::fromStdString(note->text));
  widgets::set_ink(label, note->ink);
}

CallRowFrame* render_frame(const CallRowModel& m,
                           const std::shared_ptr<const CallRowContext>& ctx) {
  const api::CallEvent& call = m.call;
  // `first` is passed as true because the surrounding CallBlock already draws the rule above the
  // row.
  auto* row =
      new CallRowFrame(row_id(call.id), text::call_kind_label(call.kind).category, false, true);
  set_frame_open(row, m.expanded);
  auto* layout = static_cast<QHBoxLayout*>(row->layout());
  const bool running = api::call_running(call);
  layout->addWidget(call_time_cell(QString::fromStdString(m.when), running), 0, Qt::AlignVCenter);
  layout->addWidget(call_status_glyph(glyph_id(call.id), m.glyph), 0, Qt::AlignVCenter);
  layout->addWidget(call_kind_pill(call.kind), 0, Qt::AlignVCenter);
  auto* middle = new QWidget;
  auto* lines = widgets::vbox(middle, 2);
  lines->addWidget(render_command_line(call));
  auto* note = new widgets::ElidedLabel(QString{});
  note->setObjectName(kNoteId);
  style::set_face(note, {12});
  show_note(note, m.note);
  lines->addWidget(note);
  widgets::grows(middle);
  layout->addWidget(middle, 1, Qt::AlignVCenter);
  layout->addWidget(project_chip(m.chip), 0, Qt::AlignVCenter);
  layout->addWidget(call_duration_cell(QString::fromStdString(m.duration), running), 0,
                    Qt::AlignVCenter);
  auto* chevron = new Chevron(14, m.expanded);
  chevron->setObjectName(kChevronId);
  layout->addWidget(chevron, 0, Qt::AlignVCenter);
  QObject::connect(row, &CallRowFrame::clicked, row,
                   [ctx, id = call.id] { ctx->toggle_expanded(id); });
  return row;
}

// Everything the open detail is built from but the facts it updates in place: the start's age
// and the matched job's state. A change of anything else leaves it standing.
bool same_detail(const CallRowModel& a, const CallRowModel& b) {
  // For the job only its presence counts, since the facts line has a job label or has none. Its
  // status is left out on purpose: update_call_detail can rewrite that text without a rebuild.
  return a.call == b.call && a.job.has_value() == b.job.has_value() &&
         a.project_label == b.project_label && a.raw_open == b.raw_open;
}

void update_frame(CallRowFrame* frame, const CallRowModel& from, const CallRowModel& to) {
  const api::CallEvent& call = to.call;
  if (from.expanded != to.expanded) {
    set_frame_open(frame, to.expanded);
    static_cast<Chevron*>(frame->findChild<QWidget*>(kChevronId))->set_open(to.expanded);
  }
  if (from.note != to.note) show_note(frame->findChild<QLabel*>(kNoteId), to.note);
  update_call_cells(frame, call, QString::fromStdString(to.when),
                    QString::fromStdString(to.duration), glyph_id(call.id),
                    from.glyph != to.glyph ? std::optional(to.glyph) : std::nullopt);
}

}  // namespace

// A matched job takes precedence over the call's own message. Without one, a message is shown
// unless the call is Ok with no exit code or with 0; an Ok call with code 1 keeps its message, in
// the muted ink. A finished job's elapsed time is left out when unknown, and its exit code when 0.
std::optional<CallNote> call_note(const api::CallEvent& call, const api::ActivityJob* job) {
  if (job) {
    if (api::job_is_live(job->status)) {
      return CallNote{"后台运行中 · 已 " + text::job_elapsed_text(*job), Role::info_text};
    }
    std::string note = "后台任务" + text::job_status_label(job->status);
    const std::string elapsed = text::job_elapsed_text(*job);
    if (elapsed != text::kUnknownValue) note += " · " + elapsed;
    if (job->exit_code && *job->exit_code != 0) {
      note += " · 退出码 " + std::to_string(*job->exit_code);
    }
    return CallNote{std::move(note), job_status_tone(job->status) == text::Tone::Err
                                         ? Role::err_text
                                         : Role::text_muted};
  }
  if (!call.message || call.message->empty()) return std::nullopt;
  const api::CallState state = api::call_state_of(call);
  const bool ok = state == api::CallState::Ok;
  if (ok && (!call.exit_code || *call.exit_code == 0)) return std::nullopt;
  const Role ink = ok ? Role::text_muted : style::tone_text(call_state_tone(state));
  return CallNote{one_line(text::mask_secrets(*call.message)), ink};
}

CallRowModel call_row_model(const api::CallEvent& call, const std::optional<QString>& chip,
                            const std::optional<std::string>& project_label,
                            const std::vector<api::ActivityJob>* jobs, CallRowFlags flags,
                            std::int64_t now_ms) {
  const api::ActivityJob* job = matched_job(call, jobs);
  const bool running = api::call_running(call);
  // The model holds copies of the call and the job, so it can be kept for a later comparison after
  // the job list has changed. A running call's duration is measured up to now_ms, the same moment
  // its age is taken from; a finished one uses the recorded duration.
  CallRowModel m{
      call,
      job ? std::optional<api::ActivityJob>(*job) : std::nullopt,
      call_glyph(call, job),
      chip,
      project_label,
      text::ago_text(call.ts_ms, now_ms),
      text::duration_ms_text(running ? text::elapsed_ms(call.ts_ms, now_ms) : call.duration_ms),
      call_note(call, job),
      flags.expanded,
      flags.raw_open,
      flags.fresh,
      {}};
  if (flags.expanded) m.started_ago = m.when;
  return m;
}

QWidget* render_call_row(const CallRowModel& m,
                         const std::shared_ptr<const CallRowContext>& context) {
  auto* block = new CallBlock(m.call.id, m.fresh);
  block->column()->addWidget(render_frame(m, context));
  if (m.expanded) block->column()->addWidget(render_call_detail(m, context));
  return block;
}

// `block` must come from render_call_row and `from` must be the model it currently shows, since
// the casts and the index of the detail rest on that. A changed chip or freshness needs a new row:
// update_frame does not touch the chip, and CallBlock settles its freshness in the constructor.
bool update_call_row(QWidget* block, const CallRowModel& from, const CallRowModel& to,
                     const std::shared_ptr<const CallRowContext>& context) {
  if (!shows_same_command(from.call, to.call) || from.chip != to.chip || from.fresh != to.fresh) {
    return false;
  }
  auto* column = static_cast<CallBlock*>(block)->column();
  auto* frame = static_cast<CallRowFrame*>(column->itemAt(0)->widget());
  update_frame(frame, from, to);
  QWidget* detail = from.expanded ? column->itemAt(1)->widget() : nullptr;
  if (!to.expanded) {
    // Qt removes a deleted widget from its layout, which frees index 1 for the next detail. If the
    // row was already collapsed the pointer is null and the delete does nothing.
    delete detail;
  } else if (!detail) {
    column->addWidget(render_call_detail(to, context));
  } else if (!same_detail(from, to)) {
    widgets::replace_in_layout(column, detail, render_call_detail(to, context));
  } else {
    update_call_detail(detail, from, to);
  }
  return true;
}

QWidget* time_group_header(const QString& label, std::size_t count, bool first) {
  BoxLook look;
  look.fill = widgets::Fill{Role::raised};
  if (!first) {
    look.border = Role::border;
    look.border_sides = widgets::kTop;
  }
  auto* header = new widgets::Box(look);
  header->setObjectName(QStringLiteral("group-") + label);
  // A header that is not the first gets 7 instead of 6 at the top, the extra pixel leaving room
  // for its rule.
  auto* layout = widgets::hbox(header, 8, {16, first ? 6 : 7, 16, 5});
  QLabel* name = widgets::plain_label(label);
  style::set_face(name, {11.5, 600});
  widgets::set_ink(name, Role::text_muted);
  layout->addWidget(name, 0, Qt::AlignVCenter);
  QLabel* number = widgets::plain_label(QString::number(count));
  number->setObjectName("group-count");
  style::set_face(number, {11.5, 500});
  widgets::set_ink(number, Role::text_muted);
  layout->addWidget(number, 0, Qt::AlignVCenter);
  layout->addStretch(1);
  return header;
}

}  // namespace halvane::ui::parts
