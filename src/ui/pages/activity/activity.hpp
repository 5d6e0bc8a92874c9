#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "ui/pages/activity/activity_model.hpp"
#include "ui/pages/activity/call_list.hpp"
#include "ui/pages/jobs/jobs_panel.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/keyed_rows.hpp"
#include "ui/widgets/model_section.hpp"
#include "ui/widgets/render_scheduler.hpp"

class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;

namespace widgets {
class Box;
class Button;
class Pager;
}  // namespace widgets

namespace halvane::ui::pages::activity {

// The page "活动": every tool call of the assistants on this computer, with chips, a search, a
// live or paused list of 50 calls a page in time groups, rows that open into the call's detail,
// and the background jobs on a second tab. The list is the Store's; the page keeps only what the
// user chose, the open row and, while paused, a copy of the list.
class Activity : public QWidget {
  Q_OBJECT
 public:
  explicit Activity(state::Store& store, QWidget* parent = nullptr);
  ~Activity() override;

  void select_tab(state::ActivityTab tab);
  void toggle_pause();
  void set_page(std::uint64_t requested, std::uint64_t page_count);
  void select_filter(CallFilter filter);
  void on_search_changed(const QString& text);
  void on_store_changed();
  void on_clear_click();
  void after_clear_confirmed();
  void toggle_expanded(std::uint64_t call_id);
  void toggle_raw(std::uint64_t call_id);

  const ListFreeze& freeze() const { return freeze_; }
  CallFilter filter() const { return filter_; }
  std::optional<std::uint64_t> expanded() const { return expanded_; }
  std::optional<std::uint64_t> baseline() const { return baseline_; }
  jobs::JobsPanel* jobs_panel() const { return jobs_panel_; }

 private:
  void render();
  void render_header(state::ActivityTab tab);
  void render_calls(const state::StoreState& s);
  std::shared_ptr<const parts::CallRowContext> row_context();

  state::Store* store_;
  std::optional<std::uint64_t> expanded_;
  std::optional<std::uint64_t> baseline_;
  std::string search_text_;
  ListFreeze freeze_;
  CallFilter filter_ = CallFilter::All;
  std::set<std::uint64_t> raw_open_;
  std::uint64_t escape_seen_;
  std::uint64_t page_count_ = 0;

  widgets::RenderScheduler renders_;
  QVBoxLayout* column_;
  widgets::ModelSection<state::ActivityTab> header_;
  widgets::Button* pause_ = nullptr;
  widgets::Button* clear_ = nullptr;
  widgets::ModelSection<TabsModel> tabs_;
  QWidget* calls_area_;
  QVBoxLayout* calls_column_;
  widgets::ModelSection<bool> callout_;
  QHBoxLayout* chips_row_;
  widgets::ModelSection<std::pair<CallFilter, CallCounts>> chips_;
  QLineEdit* search_input_;
  QVBoxLayout* card_column_;
  widgets::ModelSection<StripModel> strip_;
  widgets::ModelSection<ListBody> placeholder_;
  widgets::Box* rows_box_;
  std::unique_ptr<widgets::KeyedRows<ListEntry>> rows_;
  widgets::Pager* pager_;
  QWidget* jobs_area_;
  // Made the first time the jobs tab shows, kept while the page lives.
  jobs::JobsPanel* jobs_panel_ = nullptr;
};

}  // namespace halvane::ui::pages::activity
