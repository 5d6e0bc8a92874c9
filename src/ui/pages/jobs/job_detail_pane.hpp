#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <utility>

#include "api/activity.hpp"
#include "ui/pages/jobs/jobs_model.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/model_section.hpp"

class QLabel;
class QVBoxLayout;

namespace widgets {
class Button;
class CodeArea;
}  // namespace widgets

namespace halvane::ui::pages::jobs {

// The selected job beside the list: its command, facts, script or command line, the tails of
// its output and its stop button. The output areas stay while the poll refreshes them, so their
// scroll position and a selection in them survive.
class JobDetailPane final : public widgets::Box {
  Q_OBJECT
 public:
  JobDetailPane(std::function<void()> on_close,
                std::function<void(const api::ActivityJob&)> on_stop);

  void show_model(const JobDetailModel& m);

 private:
  void show_texts(const JobDetailModel& m);

  std::function<void(const api::ActivityJob&)> on_stop_;
  QVBoxLayout* column_;
  widgets::ModelSection<std::string> error_;
  QWidget* loading_;
  QWidget* body_;
  QVBoxLayout* body_column_;
  widgets::ModelSection<std::pair<std::string, JobFacts>> head_;
  QLabel* source_heading_;
  widgets::CodeArea* source_;
  widgets::CodeArea* output_;
  QLabel* errors_heading_;
  widgets::CodeArea* errors_;
  QWidget* stop_row_;
  widgets::Button* stop_;
};

}  // namespace halvane::ui::pages::jobs
