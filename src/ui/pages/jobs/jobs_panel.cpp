/*
 * Runs the jobs panel: a paged list with the selected job's detail beside or below it. Clicks,
 * Store changes and replies alter `state_` and then request a render, which derives fresh models
 * and hands them to the widgets. Selecting a job starts a chain of fetch, reply and delayed fetch
 * that lasts until the selection changes; a generation number tells the current chain from older
 * ones. Stopping a job goes from click through confirmation to request and result, with `stopping`
 * barring a second stop meanwhile.
 */
#include "ui/pages/jobs/jobs_panel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <chrono>
#include <utility>
#include <vector>

#include "text/confirm_questions.hpp"
#include "ui/pages/jobs/job_detail_pane.hpp"
#include "ui/pages/jobs/job_row.hpp"
#include "ui/runtime.hpp"
#include "ui/state/confirm_then.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/pager.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/reveal.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"

namespace halvane::ui::pages::jobs {
namespace {

using style::Role;
using widgets::qs;

// Counted from the arrival of a reply, not from the sending of the request, so a slow reply delays
// the next fetch instead of overlapping it.
constexpr std::chrono::seconds kDetailPoll{3};

widgets::BoxLook card_look() {
  widgets::BoxLook look;
  look.fill = widgets::Fill{Role::panel};
  look.border = Role::border;
  look.radius = 14;
  look.clip = true;
  look.shadow = true;
  return look;
}

// The rule above the first row, and the box that holds the rows.
widgets::Box* rows_box() {
  widgets::BoxLook look;
  look.border = Role::border;
  look.border_sides = widgets::kTop;
  auto* box = new widgets::Box(look);
  box->setObjectName("jobs-rows");
  return box;
}

QWidget* card_header(const std::string& text) {
  QLabel* label = widgets::plain_label(qs(text));
  label->setObjectName("jobs-header");
  style::set_face(label, {14, 600});
  label->setContentsMargins(20, 16, 20, 12);
  widgets::set_ink(label, Role::text);
  return label;
}

QWidget* list_placeholder(ListBody body) {
  switch (body) {
    case ListBody::Loading:
      return widgets::empty_state("加载中…");
    case ListBody::Empty:
      return widgets::empty_hero(
          style::Icon::terminal, "现在没有后台任务",
          QStringLiteral(
              "AI 助手运行编译、测试这类耗时命令并转到后台时，会显示在这里，也可以随时终止。"),
          nullptr);
    // Null leaves the place empty, since the rows themselves fill the card.
    case ListBody::Rows:
      return nullptr;
  }
  return nullptr;
}

QWidget* error_box(const std::string& text) {
  // Having no error means having no box, so its bottom padding takes no room either.
  if (text.empty()) return nullptr;
  auto* holder = new QWidget;
  holder->setObjectName("jobs-error");
  widgets::vbox(holder, 0, {0, 0, 0, 12})
      ->addWidget(widgets::callout(text::Tone::Err, qs(text), nullptr));
  return holder;
}

// The narrowest panel that shows the list and a job's detail side by side.
constexpr int kSideBySideWidth = 640;

// Half of the row beside the other half, whatever either holds.
void share_width(QWidget* widget) {
  // Ignored makes the layout disregard the width the content would like. With equal stretch on
  // both widgets, a long command cannot push the list aside.
  QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  policy.setHorizontalStretch(1);
  widget->setSizePolicy(policy);
  widget->setMinimumWidth(0);
}

}  // namespace

JobsPanel::JobsPanel(state::Store& store, QWidget* parent)
    : QWidget(parent), store_(&store), renders_(this, [this] { render(); }) {
  setObjectName("jobs-panel");
  // Taken at the start but opened only at the end of the constructor, when the widgets that show
  // it exist.
  const std::optional<std::string> pending = store.take_open_job();
  // Earlier Escape presses must not count: if the Store stands at 4 now, only a count other than 4
  // closes a detail.
  state_.escape_seen = store.state().escape_count;
  column_ = widgets::vbox(this);

  auto* split = new QWidget;
  auto* row = widgets::hbox(split, 16);
  split_ = row;
  card_ = new widgets::Box(card_look());
  card_->setObjectName("jobs-card");
  share_width(card_);
  card_column_ = widgets::vbox(card_);
  rows_box_ = rows_box();
  // The row and stop handlers hold this guarded pointer, which turns null with the panel, so a
  // late call does nothing.
  const QPointer<JobsPanel> self(this);
  const JobRowLinks links{[self](const std::string& id) {
                            if (self) self->toggle_job(id);
                          },
                          [self](const api::ActivityJob& job) {
                            if (self) self->on_stop_click(job);
                          }};
  // The first function builds a row. The second tries to update one in place and answers false
  // when a new row is needed.
  rows_ = std::make_unique<widgets::KeyedRows<JobRowModel>>(
      widgets::vbox(rows_box_, 0, {0, 1, 0, 0}),
      [links](const JobRowModel& m) { return render_job_row(m, links); },
      [links](QWidget* widget, const JobRowModel& from, const JobRowModel& to) {
        return update_job_row(widget, from, to, links);
      });
  card_column_->addWidget(rows_box_);
  pager_ = new widgets::Pager("jobs-pager", false, [this](std::uint64_t page) { set_page(page); });
  card_column_->addWidget(pager_);
  row->addWidget(card_, 1, Qt::AlignTop);

  // Closing the pane is the same as deselecting. Its stop button shares the rows' callback, so
  // both go through `on_stop_click`.
  detail_ = new JobDetailPane([this] { select_job(std::nullopt); }, links.stop);
  share_width(detail_);
  row->addWidget(detail_, 1, Qt::AlignTop);
  column_->addWidget(split);
  column_->addStretch(1);

  connect(store_, &state::Store::changed, this, [this] { on_store_changed(); });
  // Rendered directly rather than requested, so the panel already has its content when the
  // constructor returns.
  render();
  if (pending) choose_job(*pending);
}

JobsPanel::~JobsPanel() = default;

void JobsPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Halves of a narrow window would cut the rows and the facts: the detail goes below the list.
  split_->setDirection(width() < kSideBySideWidth ? QBoxLayout::TopToBottom
                                                  : QBoxLayout::LeftToRight);
}

void JobsPanel::on_store_changed() {
  // Handled before Escape: when one change brings both, the selection ends up empty.
  if (auto pending = store_->take_open_job()) choose_job(std::move(*pending));
  // Only a difference matters, so going from 4 to 6 closes the detail once.
  if (const std::uint64_t escapes = store_->state().escape_count; escapes != state_.escape_seen) {
    state_.escape_seen = escapes;
    select_job(std::nullopt);
  }
  renders_.request();
}

void JobsPanel::select_job(std::optional<std::string> id) {
  // Selecting the same job again keeps its detail and starts no second chain of fetches.
  if (state_.selected == id) return;
  state_.selected = std::move(id);
  state_.detail.reset();
  state_.detail_error.clear();
  // Outdates whatever is still on its way. If A was chosen as generation 1 and B as 2, A's reply
  // arrives with 1, is dropped by `apply_detail` and schedules no further fetch.
  ++state_.detail_generation;
  renders_.request();
  if (state_.selected) fetch_detail(*state_.selected, state_.detail_generation);
}

void JobsPanel::toggle_job(const std::string& id) {
  if (state_.selected == id) {
    select_job(std::nullopt);
  } else {
    choose_job(id);
  }
}

void JobsPanel::choose_job(std::string id) {
  // Does nothing for a job that is already selected, but the detail is still brought into view
  // below.
  select_job(std::move(id));
  // Below the list in a narrow window, or beside a row far down, the detail would open out of
  // sight and the choice would seem to do nothing.
  reveal_detail_ = true;
  renders_.request();
}

void JobsPanel::set_page(std::uint64_t page) {
  state_.page = page;
  renders_.request();
}

// The generation travels with the request, so the reply can be checked against the selection of
// the moment it arrives.
void JobsPanel::fetch_detail(std::string job_id, std::uint64_t generation) {
  state::spawn_request(
      this, [job_id] { return api::get_job_detail(job_id); },
      [job_id, generation](JobsPanel& panel, auto reply) {
        panel.apply_detail(job_id, generation, std::move(reply));
      });
}

void JobsPanel::apply_detail(std::string job_id, std::uint64_t generation,
                             std::expected<api::ActivityDetail, api::ApiError> reply) {
  // Must come before any change to the state, or a late reply would show one job's detail under
  // another.
  if (generation != state_.detail_generation) return;
  if (reply) {
    state_.detail = std::move(*reply);
    state_.detail_error.clear();
  } else {
    // A failure also removes a detail already on show, and the pane goes to its Failed stage.
    // Fetching continues, so a later success clears the error.
    state_.detail.reset();
    state_.detail_error = std::move(reply.error().message);
  }
  renders_.request();
  // A finished job is fetched on too: its detail stays fresh for as long as it is selected.
  Runtime::current().scheduler().after(kDetailPoll, this,
                                       [this, job_id = std::move(job_id), generation]() mutable {
                                         // Checked again because the selection may have changed
                                         // during the wait.
                                         if (generation == state_.detail_generation)
                                           fetch_detail(std::move(job_id), generation);
                                       });
}

void JobsPanel::on_stop_click(const api::ActivityJob& job) {
  // Covers a click that arrives while an earlier stop is unfinished. The flag is set only after
  // the confirmation, in `start_stop`.
  if (state_.stopping) return;
  state::confirm_then(this, text::stop_job_question(job.project),
                      [job_id = job.job_id](JobsPanel& panel) { panel.start_stop(job_id); });
}

void JobsPanel::start_stop(std::string job_id) {
  // Reaches the row buttons and the detail's button through their models and disables them until
  // `apply_stop_result`.
  state_.stopping = true;
  state_.stop_error.clear();
  renders_.request();
  state::spawn_request(
      this, [job_id] { return api::stop_job(job_id); },
      [job_id](JobsPanel& panel, auto reply) {
        panel.apply_stop_result(job_id, std::move(reply));
      });
}

void JobsPanel::apply_stop_result(const std::string& job_id,
                                  std::expected<api::Json, api::ApiError> reply) {
  // Reset on success and failure alike; otherwise no further job could be stopped.
  state_.stopping = false;
  if (!reply) {
    // Takes precedence over the Store's list error in the error box and stays until the next stop
    // begins.
    state_.stop_error = std::move(reply.error().message);
  } else {
    store_->push_toast(QStringLiteral("已发出终止请求"), state::ToastKind::Info);
    store_->refresh_jobs();
    // The job's new state shows at once, without waiting for the next poll.
    if (state_.selected == job_id) {
      // Emptied first because `select_job` returns early for an unchanged id. The call then raises
      // the generation, which ends the old chain of fetches and starts a new one at once.
      state_.selected.reset();
      select_job(job_id);
    }
  }
  renders_.request();
}

void JobsPanel::render() {
  const state::StoreState& s = store_->state();
  // Index 0 keeps the error above both the list and the detail.
  error_box_.place(column_, 0, error_box_text(state_, s), error_box);
  render_list(jobs_list_model(state_, s));
  detail_->setVisible(state_.selected.has_value());
  // The detail model is meant for a selected job only; without one the pane is just hidden.
  if (state_.selected) detail_->show_model(job_detail_model(state_, s));
  // The flag is used up here, so renders caused by polling do not scroll the page again.
  if (std::exchange(reveal_detail_, false)) widgets::reveal_when_laid_out(detail_);
}

void JobsPanel::render_list(const JobsListModel& m) {
  // Header and placeholder take places 0 and 1, ahead of the rows box and pager that the
  // constructor added.
  header_.place(card_column_, 0, m.header, card_header);
  placeholder_.place(card_column_, 1, m.body, list_placeholder);
  rows_box_->setVisible(m.body == ListBody::Rows);
  std::vector<widgets::KeyedRows<JobRowModel>::Row> rows;
  rows.reserve(m.rows.size());
  // Keyed by job id, so a row is matched to its job even when the list shifts.
  for (const JobRowModel& row : m.rows) rows.push_back({row.job.job_id, row});
  // Also called with no rows, so that those of an earlier list do not linger in the hidden box.
  rows_->sync(std::move(rows));
  pager_->setVisible(m.pager_shown);
  pager_->set_state(qs(m.pager_text), m.page, m.page_count, false);
}

}  // namespace halvane::ui::pages::jobs
