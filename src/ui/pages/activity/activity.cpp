/*
 * Shows the activity page, with a calls list and a jobs panel behind two tabs. User actions and
 * store changes alter the view's own state (freeze, filter, search text, open rows) or the store,
 * and then ask renders_ for a render. render() reads the store again and brings the widgets in
 * line with it, so handlers do not touch the list widgets themselves. The calls list goes through
 * calls_model, which combines the store's state with the view's.
 */
#include "ui/pages/activity/activity.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "text/confirm_questions.hpp"
#include "ui/pages/activity/activity_parts.hpp"
#include "ui/parts/call_row.hpp"
#include "ui/state/confirm_then.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/pager.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/text_input.hpp"
#include "ui/widgets/wrap_row.hpp"

namespace halvane::ui::pages::activity {
namespace {

using state::ActivityTab;
using widgets::qs;

constexpr int kSearchWidth = 300;
constexpr int kSearchMinWidth = 180;

// No value means the calls are not loaded yet, while 0 means they are loaded and the list is
// empty. The front event is taken as the newest.
std::optional<std::uint64_t> newest_call_id(const state::StoreState& s) {
  if (!s.activity_loaded) return std::nullopt;
  return s.events.empty() ? 0 : s.events.front().id;
}

}  // namespace

// The widgets that stay for the life of the page are built once here, and render() fills in the
// changing parts. The signals are connected and the first render runs only after all of them
// exist, because render() uses them unchecked. escape_seen_ starts at the current count, so
// earlier presses do not count.
Activity::Activity(state::Store& store, QWidget* parent)
    : QWidget(parent),
      store_(&store),
      baseline_(newest_call_id(store.state())),
      escape_seen_(store.state().escape_count),
      renders_(this, [this] { render(); }) {
  setObjectName("activity");
  column_ = widgets::vbox(this);

  calls_area_ = new QWidget;
  calls_column_ = widgets::vbox(calls_area_);
  auto* filters = new QWidget;
  auto* filter_row = new widgets::WrapRow(filters, 12, 12, {0, 0, 0, 12});
  // The chips are built again as their counts change; their holder keeps the row's place.
  auto* chips = new QWidget;
  chips_row_ = widgets::hbox(chips);
  filter_row->add(chips);
  search_input_ = widgets::search_input("act-search", "搜索命令、文件、项目…");
  search_input_->setMinimumWidth(kSearchMinWidth);
  filter_row->add(search_input_, true, kSearchWidth);
  calls_column_->addWidget(filters);

  auto* card = new widgets::Box(list_card_look());
  card->setObjectName("act-card");
  card_column_ = widgets::vbox(card, 0, {0, 0, 0, card->look().margin_bottom});
  rows_box_ = new widgets::Box;
  rows_box_->setObjectName("act-rows");
  // Both row callbacks hold the same shared context, so it lives as long as either of them.
  const auto context = row_context();
  rows_ = std::make_unique<widgets::KeyedRows<ListEntry>>(
      widgets::vbox(rows_box_),
      [context](const ListEntry& entry) { return render_list_entry(entry, context); },
      [context](QWidget* row, const ListEntry& from, const ListEntry& to) {
        return update_list_entry(row, from, to, context);
      });
  card_column_->addWidget(rows_box_);
  // page_count_ is read when the pager is used, so it is the count from the latest render_calls().
  pager_ = new widgets::Pager("act-pager", true,
                              [this](std::uint64_t page) { set_page(page, page_count_); });
  card_column_->addWidget(pager_);
  calls_column_->addWidget(card);

  jobs_area_ = new QWidget;
  jobs_area_->setObjectName("act-jobs");
  // render() later fetches this layout through layout() to add the jobs panel, so it must be set
  // here.
  widgets::vbox(jobs_area_);

  column_->addWidget(calls_area_);
  column_->addWidget(jobs_area_);
  column_->addStretch(1);

  connect(search_input_, &QLineEdit::textChanged, this,
          [this](const QString& text) { on_search_changed(text); });
  connect(store_, &state::Store::changed, this, [this] { on_store_changed(); });
  render();
}

Activity::~Activity() = default;

std::shared_ptr<const parts::CallRowContext> Activity::row_context() {
  // Rows may call back after the page is gone. The QPointer then reads null and the action is
  // skipped, where a plain this would dangle.
  const QPointer<Activity> self(this);
  const auto with_view = [self](auto action) {
    return [self, action](auto value) {
      if (Activity* view = self.data()) action(*view, value);
    };
  };
  return std::make_shared<const parts::CallRowContext>(parts::CallRowContext{
      with_view([](Activity& view, std::uint64_t id) { view.toggle_expanded(id); }),
      with_view([](Activity& view, std::uint64_t id) { view.toggle_raw(id); }),
      with_view([](Activity& view, const std::string& job) { view.store_->open_job(job); }),
      with_view([](Activity& view, const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        view.store_->push_toast(QStringLiteral("已复制"), state::ToastKind::Success);
      })});
}

void Activity::select_tab(ActivityTab tab) {
  tab == ActivityTab::Jobs ? store_->open_activity_jobs() : store_->open_activity_calls();
}

void Activity::toggle_pause() {
  // The namespace must be spelled out: the member of the same name hides the free function that
  // works on the freeze.
  activity::toggle_pause(freeze_, store_->state().events);
  renders_.request();
}

void Activity::set_page(std::uint64_t requested, std::uint64_t page_count) {
  activity::set_page(freeze_, requested, page_count, store_->state().events);
  renders_.request();
}

void Activity::select_filter(CallFilter filter) {
  filter_ = filter;
  // The old page number belongs to a differently filtered list, so the view goes back to the first
  // page.
  freeze_.page = 0;
  renders_.request();
}

void Activity::on_search_changed(const QString& text) {
  search_text_ = text.toStdString();
  freeze_.page = 0;
  renders_.request();
}

void Activity::on_store_changed() {
  const state::StoreState& s = store_->state();
  // Taken once, at the first change where the calls are loaded, and then kept, so later calls can
  // be told from those already there.
  if (!baseline_) baseline_ = newest_call_id(s);
  // The store counts Escape presses, and a changed count is what marks a new one. Other store
  // changes leave the open row alone.
  if (s.escape_count != escape_seen_) {
    escape_seen_ = s.escape_count;
    expanded_.reset();
  }
  renders_.request();
}

void Activity::on_clear_click() {
  state::confirm_then(this, text::clear_calls_question(),
                      [](Activity& view) { view.after_clear_confirmed(); });
}

// The view's state is reset before the store is cleared, so a change signal sent from
// clear_calls() already finds no frozen list or open row. The filter and search text stay.
void Activity::after_clear_confirmed() {
  freeze_ = ListFreeze{};
  expanded_.reset();
  store_->clear_calls();
  renders_.request();
}

void Activity::toggle_expanded(std::uint64_t call_id) {
  // At most one call is expanded. With 7 open, clicking 7 closes it and clicking 9 moves the
  // expansion there; an empty optional equals no id, so the first click opens.
  expanded_ = expanded_ == call_id ? std::nullopt : std::optional(call_id);
  renders_.request();
}

void Activity::toggle_raw(std::uint64_t call_id) {
  // erase returns how many ids it removed, so 0 means the id was not open and is inserted. Unlike
  // expanded_, several can be open at once.
  if (!raw_open_.erase(call_id)) raw_open_.insert(call_id);
  renders_.request();
}

void Activity::render() {
  const state::StoreState& s = store_->state();
  // The header goes first because it sets or clears pause_ and clear_, which render_calls() then
  // uses.
  render_header(s.activity_tab);
  tabs_.place(column_, 1, tabs_model(s), [this](const TabsModel& m) {
    return render_tabs(m, [this](ActivityTab tab) { select_tab(tab); });
  });
  const bool calls = s.activity_tab == ActivityTab::Calls;
  calls_area_->setVisible(calls);
  jobs_area_->setVisible(!calls);
  if (calls) render_calls(s);
  // The jobs panel is created on the first visit to its tab and then kept, only hidden with its
  // area.
  if (!calls && !jobs_panel_) {
    jobs_panel_ = new jobs::JobsPanel(*store_);
    jobs_area_->layout()->addWidget(jobs_panel_);
  }
}

void Activity::render_header(ActivityTab tab) {
  header_.place(column_, 0, tab, [this](ActivityTab shown) -> QWidget* {
    // Cleared before the new header is built, since the old pointers belong to the previous one.
    // On the Jobs tab they stay null, which is why render_calls() tests them.
    pause_ = nullptr;
    clear_ = nullptr;
    if (shown == ActivityTab::Jobs) return widgets::page_header("活动", qs(kJobsSubtitle));
    auto* actions = new QWidget;
    auto* row = widgets::hbox(actions, 8);
    pause_ = widgets::BtnEl("act-pause", "暂停").render();
    clear_ = widgets::BtnEl("act-clear", "清空").render();
    row->addWidget(pause_);
    row->addWidget(clear_);
    return widgets::page_header_actions("活动", qs(kCallsSubtitle), actions);
  });
}

void Activity::render_calls(const state::StoreState& s) {
  const CallsModel m =
      calls_model(s, ListView{freeze_, filter_, search_text_, expanded_, baseline_, raw_open_});
  page_count_ = m.page_count;
  // The header builds its buttons with a bare label; their state and click handlers are set here
  // on each render of the calls.
  if (pause_) pause_->set_el(pause_el(m.paused, m.new_calls).on_click([this] { toggle_pause(); }));
  if (clear_) {
    clear_->set_el(widgets::BtnEl("act-clear", "清空")
                       .icon(style::Icon::trash)
                       .kind(widgets::BtnKind::Secondary)
                       .small()
                       .disabled(!m.clear_enabled)
                       .on_click([this] { on_clear_click(); }));
  }
  callout_.place(calls_column_, 0, m.feed_error, render_feed_callout);
  // The filter and the counts together form the chips' model, so both the selected chip and its
  // numbers come from one value.
  chips_.place(chips_row_, 0, {filter_, m.counts}, [this](const auto& chips) {
    return render_chips(chips.first, chips.second, [this](CallFilter f) { select_filter(f); });
  });
  strip_.place(card_column_, 0, m.strip, render_status_strip);
  placeholder_.place(card_column_, 1, m.body, render_list_placeholder);
  rows_box_->setVisible(m.body == ListBody::Rows);
  std::vector<widgets::KeyedRows<ListEntry>::Row> rows;
  rows.reserve(m.rows.size());
  // The call's id goes along as the key, so a row can be matched to its entry when others arrive
  // or leave.
  for (const ListRow& row : m.rows) rows.push_back({row.id, row.entry});
  rows_->sync(std::move(rows));
  pager_->setVisible(m.pager.shown);
  pager_->set_state(qs(m.pager.summary), m.pager.page, m.pager.count, false, qs(m.pager.note));
}

}  // namespace halvane::ui::pages::activity
