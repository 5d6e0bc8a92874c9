#pragma once

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdint>

#include "ui/state/status_level.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/model_section.hpp"
#include "ui/widgets/render_scheduler.hpp"

namespace halvane::ui::pages {

// Step 0 signs in, step 1 registers this computer, step 2 hands over the MCP address.
std::uint8_t step_of(state::StatusLevel level);

// The first-run flow, shown instead of the pages. Its step follows the Store: every change
// classifies the status, and only a change of step replaces the step's view, so the inputs of
// a step survive the ticks. In preview mode the progress bar picks the step and nothing is sent.
class Onboarding : public QWidget {
  Q_OBJECT
 public:
  Onboarding(state::Store& store, bool preview, QWidget* parent = nullptr);

  void reset();
  // Preview mode: always a fresh step, also for the current one.
  void select_step(std::uint8_t step);

  std::uint8_t step() const { return step_; }
  QWidget* current() const { return current_; }

 private:
  struct Header {
    bool relogin = false;
    std::uint8_t step = 0;
    bool operator==(const Header&) const = default;
  };

  std::uint8_t initial_step() const;
  void show_step(std::uint8_t step);
  void render();
  QWidget* render_progress(std::uint8_t current);

  state::Store* store_;
  bool preview_;
  std::uint8_t step_ = 0;
  std::uint8_t preview_step_ = 0;
  QPointer<QWidget> current_;

  widgets::RenderScheduler renders_;
  QVBoxLayout* column_;
  widgets::ModelSection<Header> header_;
};

}  // namespace halvane::ui::pages
