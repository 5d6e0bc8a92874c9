#pragma once

#include <QWidget>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "api/activity.hpp"
#include "api/error.hpp"
#include "api/json.hpp"
#include "ui/pages/jobs/jobs_model.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/keyed_rows.hpp"
#include "ui/widgets/model_section.hpp"
#include "ui/widgets/render_scheduler.hpp"

class QHBoxLayout;
class QVBoxLayout;

namespace widgets {
class Box;
class Pager;
}  // namespace widgets

namespace halvane::ui::pages::jobs {

class JobDetailPane;

// The activity page's "后台任务" tab: the Store's background jobs, fifteen a page, and beside
// them the selected job's detail, fetched at once and again 3 s after each reply for as long as
// the job stays selected. A running job can be stopped after a question. The list itself stays
// in the Store; the panel owns the selection, the detail, the page and the stop in flight.
class JobsPanel final : public QWidget {
  Q_OBJECT
 public:
  explicit JobsPanel(state::Store& store, QWidget* parent = nullptr);
  ~JobsPanel() override;

  // The one way to change the selection; each change starts a new detail generation.
  void select_job(std::optional<std::string> id);
  // A row's click: deselects the selected job, selects any other.
  void toggle_job(const std::string& id);
  void set_page(std::uint64_t page);
  // Both stop buttons; `job` is the record as it was drawn.
  void on_stop_click(const api::ActivityJob& job);
  void on_store_changed();

  const PanelState& state() const { return state_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // A job chosen from the list or opened from elsewhere: selected, and its detail brought into
  // sight.
  void choose_job(std::string id);
  void fetch_detail(std::string job_id, std::uint64_t generation);
  void apply_detail(std::string job_id, std::uint64_t generation,
                    std::expected<api::ActivityDetail, api::ApiError> reply);
  void start_stop(std::string job_id);
  void apply_stop_result(const std::string& job_id, std::expected<api::Json, api::ApiError> reply);
  void render();
  void render_list(const JobsListModel& m);

  state::Store* store_;
  PanelState state_;
  widgets::RenderScheduler renders_;
  QVBoxLayout* column_;
  QBoxLayout* split_;
  widgets::ModelSection<std::string> error_box_;
  widgets::Box* card_;
  QVBoxLayout* card_column_;
  widgets::ModelSection<std::string> header_;
  widgets::ModelSection<ListBody> placeholder_;
  widgets::Box* rows_box_;
  std::unique_ptr<widgets::KeyedRows<JobRowModel>> rows_;
  widgets::Pager* pager_;
  JobDetailPane* detail_;
  // A job was chosen since the last render.
  bool reveal_detail_ = false;
};

}  // namespace halvane::ui::pages::jobs
