#pragma once

#include <functional>
#include <string>

#include "api/activity.hpp"
#include "ui/pages/jobs/jobs_model.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/btn.hpp"

namespace halvane::ui::pages::jobs {

// What a row asks of the panel.
struct JobRowLinks {
  std::function<void(const std::string& job_id)> toggle;
  std::function<void(const api::ActivityJob& job)> stop;
};

// One job of the list, "job-{id}": the selected row is tinted and carries an accent bar at its
// left edge; a click anywhere but on its stop button toggles the selection.
class JobRowFrame final : public widgets::Box {
  Q_OBJECT
 public:
  JobRowFrame(const QString& id, bool first, bool selected);

  void set_state(bool first, bool selected);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

QWidget* render_job_row(const JobRowModel& m, const JobRowLinks& links);
// In place when only the times, the position, the selection or the stop state changed.
bool update_job_row(QWidget* row, const JobRowModel& from, const JobRowModel& to,
                    const JobRowLinks& links);

// A stop button of the job as drawn: the row's small "终止" or the detail pane's "终止任务".
// While a stop runs it is disabled, and then nothing can trigger it.
widgets::BtnEl stop_button_el(const QString& id, const QString& label, bool small,
                              const api::ActivityJob& job, bool stopping,
                              const std::function<void(const api::ActivityJob&)>& stop);

}  // namespace halvane::ui::pages::jobs
