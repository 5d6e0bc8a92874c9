/*
 * Turns the Store's calls and jobs into the home page's two list cards. A model function reads the
 * state, chooses between rows and a placeholder, and cuts the list to its limit. The card's
 * show_model then lays that model into one column: header, placeholder, row list. Rows are matched
 * by id, and each list supplies one function that renders a new row and one that tries to change
 * an existing row in place. The header and row actions come from the card's own copy of HomeLinks,
 * so its functions must be set before the card is built.
 */
#include "ui/pages/home/home_lists.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include "text/device_texts.hpp"
#include "text/labels.hpp"
#include "text/masking.hpp"
#include "text/time_texts.hpp"
#include "ui/parts/call_cells.hpp"
#include "ui/parts/call_look.hpp"
#include "ui/parts/visible_calls.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/elided_label.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/link.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text.hpp"

namespace halvane::ui::pages {
namespace {

using style::Icon;
using style::Role;
using widgets::Box;
using widgets::BoxLook;
using widgets::Fill;
using widgets::qs;

// render_job_row gives the timing label this name and update_job_row finds it again by it. The
// lookup result is used unchecked, so the two must keep sharing the constant.
constexpr const char* kJobTimingId = "job-timing";

// Runs an action when the left button is released over the widget it watches, and takes that
// release: the action may end the widget and this filter with it, so Qt must not deliver the
// release on, and nothing of either is touched once the action runs.
class ClickFilter : public QObject {
 public:
  // The filter is a child of the widget it watches, so Qt deletes it with that widget and on_click
  // need not keep the pointer.
  ClickFilter(QWidget* watched, std::function<void()> action)
      : QObject(watched), action_(std::move(action)) {
    watched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Letting other events through first is what makes the cast to QMouseEvent below valid.
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    auto* widget = static_cast<QWidget*>(watched);
    // A widget that took the press also receives the release when the pointer has moved off it.
    // Testing the position lets the user cancel a click by dragging away.
    if (mouse->button() != Qt::LeftButton ||
        !widget->rect().contains(mouse->position().toPoint())) {
      return false;
    }
    // The copy lives on the stack, so the function being run survives even if it deletes the
    // watched widget, and with it this filter and action_.
    const std::function<void()> action = action_;
    action();
    return true;
  }

 private:
  std::function<void()> action_;
};

void on_click(QWidget* widget, std::function<void()> action) {
  new ClickFilter(widget, std::move(action));
}

// The title takes all the stretch, which pushes the link to the right end. The chevron goes into
// the link's own row, so it sits inside the link and not beside it.
QWidget* card_header(QWidget* title, const QString& link_id, const QString& link_label,
                     const std::function<void()>& on_link) {
  auto* header = new QWidget;
  auto* layout = widgets::hbox(header, 12, {20, 15, 20, 8});
  widgets::grows(title);
  layout->addWidget(title, 1, Qt::AlignVCenter);
  auto* link = widgets::link(link_id, link_label);
  link->row()->setSpacing(2);
  link->row()->addWidget(widgets::icon(Icon::chevron, Role::accent, 14), 0, Qt::AlignVCenter);
  QObject::connect(link, &widgets::Link::clicked, link, on_link);
  layout->addWidget(link, 0, Qt::AlignVCenter);
  return header;
}

// The dot tells the state of the feed, not of the list: it has the ok colour unless the activity
// feed reports an error, even when there are no calls to show.
QWidget* calls_title(bool calls_error) {
  auto* title = new QWidget;
  auto* layout = widgets::hbox(title, 8);
  BoxLook dot_look;
  dot_look.fill = Fill{calls_error ? Role::text_faint : Role::ok};
  dot_look.radius = widgets::kRound;
  auto* dot = new Box(dot_look);
  dot->setObjectName("live-dot");
  dot->setFixedSize(8, 8);
  layout->addWidget(dot, 0, Qt::AlignVCenter);
  QLabel* text = widgets::plain_label("最近活动");
  style::set_face(text, {14, 600});
  widgets::set_ink(text, Role::text);
  layout->addWidget(text, 1, Qt::AlignVCenter);
  return title;
}

// The rule above the rows, and the box that holds them.
Box* row_list() {
  BoxLook look;
  look.border = Role::border;
  look.border_sides = widgets::kTop;
  auto* list = new Box(look);
  // The top margin of 1 keeps the rows from covering the rule drawn along that edge.
  widgets::vbox(list, 0, {0, 1, 0, 0});
  return list;
}

Box* plain_list() {
  auto* list = new Box;
  widgets::vbox(list);
  return list;
}

// The cast is unchecked. It holds for the lists and cards in this document because each gets its
// layout from widgets::vbox before it is passed in; a widget with no layout or another kind must
// not be.
QVBoxLayout* column_of(QWidget* widget) { return static_cast<QVBoxLayout*>(widget->layout()); }

// Builds a job's row from left to right: status pill, title, place, timing. The title takes the
// spare width and is elided when it does not fit.
QWidget* render_job_row(const JobRowModel& m, const HomeLinks& links) {
  Box* row = widgets::list_row(qs("home-job-" + m.job_id), m.first);
  BoxLook look = row->look();
  look.hover_fill = Fill{Role::hover};
  row->set_look(look);
  row->setCursor(Qt::PointingHandCursor);
  auto* layout = static_cast<QHBoxLayout*>(row->layout());
  auto* pill_box = new QWidget;
  // Status labels differ in length. Pills narrower than 62 are centred in a box of that width, so
  // their titles line up from row to row; a wider pill pushes its own title to the right.
  pill_box->setMinimumWidth(62);
  widgets::hbox(pill_box)->addWidget(widgets::status_pill(qs(text::job_status_label(m.status)),
                                                          parts::job_status_tone(m.status), true),
                                     0, Qt::AlignHCenter);
  layout->addWidget(pill_box, 0, Qt::AlignVCenter);
  // The title can hold a command line, so mask_secrets runs on the full text before the label gets
  // it.
  auto* title =
      new widgets::ElidedLabel(qs(text::mask_secrets(text::job_title(m.summary, m.kind))));
  title->setObjectName("job-title");
  // A job with a summary shows it in the monospace face; without one the title falls back on the
  // kind and is set in the normal face, muted.
  style::set_face(
      title, m.summary ? style::mono_face(12.5, QFont::Medium) : style::Face{14, QFont::Medium});
  if (!m.summary) widgets::set_ink(title, Role::text_muted);
  widgets::grows(title);
  layout->addWidget(title, 1, Qt::AlignVCenter);
  const auto side = [&](const std::string& text) {
    QLabel* label = widgets::plain_label(qs(text));
    style::set_face(label, {12});
    widgets::set_ink(label, Role::text_muted);
    layout->addWidget(label, 0, Qt::AlignVCenter);
    return label;
  };
  side(m.place);
  side(m.timing)->setObjectName(kJobTimingId);
  // The link and the id are captured by value, because the row outlives the model it was rendered
  // from.
  on_click(row, [open = links.open_job, id = m.job_id] { open(id); });
  return row;
}

// Copies the new model, puts the old timing and first flag into the copy, and compares: any
// difference left over is one that cannot be patched, and the answer is false. If a newer job
// arrives above, first goes from true to false and the row is patched; if the status changes, the
// pill would be stale, so the update is refused. A field added to JobRowModel counts as not
// patchable until it is handled here.
bool update_job_row(QWidget* row, const JobRowModel& from, const JobRowModel& to) {
  JobRowModel same_times = to;
  same_times.timing = from.timing;
  same_times.first = from.first;
  if (same_times != from) return false;
  widgets::set_list_row_first(static_cast<Box*>(row), to.first);
  row->findChild<QLabel*>(kJobTimingId)->setText(qs(to.timing));
  return true;
}

}  // namespace

RecentCallsModel recent_calls_model(const state::StoreState& s) {
  RecentCallsModel m;
  m.feed_error = s.activity_error;
  const auto visible = parts::visible_calls(s.events);
  // Until the activity has loaded, the model keeps its default Loading placeholder and no rows.
  // feed_error is set above this return so that the header can show a failed feed during that time
  // too.
  if (!s.activity_loaded) return m;
  // Looks at all visible calls, not just those that fit the card, so a project further down the
  // list still counts.
  const bool several = parts::several_projects(visible);
  m.placeholder = visible.empty() ? ListPlaceholder::Empty : ListPlaceholder::None;
  // Null while the jobs have not been read; the rows are built without them then.
  const std::vector<api::ActivityJob>* jobs = s.jobs ? &*s.jobs : nullptr;
  for (std::size_t i = 0; i < std::min(visible.size(), kRecentCalls); ++i) {
    const api::CallEvent& call = *visible[i];
    m.rows.push_back(parts::compact_call_model(
        call, s.now_ms, parts::call_chip(call, several, s.projects), jobs, i == 0));
  }
  return m;
}

// list_ is declared before rows_ and so is initialised first, which rows_ needs because it takes
// the list's column. The row lambda reads links_ through the card when a row is rendered.
RecentCallsCard::RecentCallsCard(HomeLinks links)
    : Box(home_card_look()),
      links_(std::move(links)),
      list_(row_list()),
      rows_(
          column_of(list_),
          [this](const parts::CompactCallModel& m) -> QWidget* {
            parts::CallRowFrame* row = parts::render_compact_call_row(m);
            connect(row, &parts::CallRowFrame::clicked, row, links_.open_calls);
            return row;
          },
          parts::update_compact_call_row) {
  setObjectName("home-calls");
  widgets::vbox(this, 0, {0, 0, 0, look().margin_bottom})->addWidget(list_);
}

void RecentCallsCard::show_model(const RecentCallsModel& m) {
  QVBoxLayout* column = column_of(this);
  // The header's model is the error flag alone, so new calls leave it standing and it is built
  // again when the flag flips.
  title_.place(column, 0, m.feed_error, [this](bool error) {
    return card_header(calls_title(error), "live-all", "查看全部", links_.open_calls);
  });
  // Sits between the header and the row list. With rows to show the model is None, and the null
  // widget leaves this place empty.
  placeholder_.place(column, 1, m.placeholder, [](ListPlaceholder placeholder) -> QWidget* {
    if (placeholder == ListPlaceholder::Loading) return widgets::empty_state("加载中…");
    if (placeholder == ListPlaceholder::None) return nullptr;
    return widgets::empty_hero(
        Icon::activity, "还没有调用",
        QStringLiteral("AI 助手连接后，它运行的每条命令、读写的每个文件都会实时显示在这里。"),
        nullptr);
  });
  std::vector<widgets::KeyedRows<parts::CompactCallModel>::Row> rows;
  // Keyed by call id, not by position, so a new call at the top does not turn every row below it
  // into a different one.
  for (const parts::CompactCallModel& row : m.rows)
    rows.push_back({std::to_string(row.call.id), row});
  rows_.sync(std::move(rows));
  // An empty list would still draw its top rule beneath the placeholder, so it is hidden.
  list_->setVisible(!m.rows.empty());
}

// Jobs that are not set have not been read yet and give Loading; a list that is set but empty
// gives Empty. Rows are taken from the front in the Store's order, without sorting.
RecentJobsModel recent_jobs_model(const state::StoreState& s) {
  RecentJobsModel m;
  if (!s.jobs) return m;
  m.placeholder = s.jobs->empty() ? ListPlaceholder::Empty : ListPlaceholder::None;
  for (std::size_t i = 0; i < std::min(s.jobs->size(), kRecentJobs); ++i) {
    const api::ActivityJob& job = (*s.jobs)[i];
    // The values follow the order of JobRowModel's fields. Neighbours share types, so swapping two
    // of them, such as summary and kind, would still compile. The time shown is the start, or the
    // creation for a job that has not started.
    m.rows.push_back(
        {job.job_id, job.status, job.summary, job.kind,
         text::dotted_line({job.project, text::job_kind_label(job.kind)}),
         text::job_elapsed_text(job) + " · " +
             text::ago_or_date(job.started_at ? job.started_at : job.created_at, s.now_ms),
         i == 0});
  }
  return m;
}

RecentJobsCard::RecentJobsCard(HomeLinks links)
    : Box(home_card_look()),
      links_(std::move(links)),
      list_(plain_list()),
      rows_(
          column_of(list_), [this](const JobRowModel& m) { return render_job_row(m, links_); },
          update_job_row) {
  setObjectName("home-jobs");
  auto* column = widgets::vbox(this, 0, {0, 0, 0, look().margin_bottom});
  QWidget* title = widgets::section_title("最近后台任务");
  // card_header brings its own margins, so those of the section title are cleared to keep them
  // from adding up.
  title->layout()->setContentsMargins(0, 0, 0, 0);
  // Nothing in this header depends on the model, so it is added once here, where the calls card
  // places its header on each show_model.
  column->addWidget(card_header(title, "jobs-all", "全部任务", links_.open_jobs));
  column->addWidget(list_);
}

void RecentJobsCard::show_model(const RecentJobsModel& m) {
  // Index 1 is the place right after the fixed header, ahead of the row list.
  placeholder_.place(
      column_of(this), 1, m.placeholder, [](ListPlaceholder placeholder) -> QWidget* {
        if (placeholder == ListPlaceholder::Loading) return widgets::empty_state("加载中…");
        if (placeholder == ListPlaceholder::None) return nullptr;
        return widgets::empty_hero(
            Icon::terminal, "暂时没有后台任务",
            QStringLiteral("AI 助手运行耗时较长的命令（编译、测试等）并转到后台时，会显示在这里。"),
            nullptr);
      });
  std::vector<widgets::KeyedRows<JobRowModel>::Row> rows;
  // The job id is the key, so a job whose status changed keeps its key and update_job_row decides
  // whether its row can stay.
  for (const JobRowModel& row : m.rows) rows.push_back({row.job_id, row});
  rows_.sync(std::move(rows));
  list_->setVisible(!m.rows.empty());
}

}  // namespace halvane::ui::pages
