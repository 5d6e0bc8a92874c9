#include "view_state.hpp"

#include <QVBoxLayout>
#include <string>

#include "screenshot_runtime.hpp"

namespace {

using halvane::ui::state::Store;

class HeldView final : public QWidget {
 public:
  HeldView(std::unique_ptr<ViewState> state, std::unique_ptr<QWidget> view)
      : view_(view.release()), state_(std::move(state)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
  }
  ~HeldView() override { delete view_; }

 private:
  QWidget* view_;
  std::unique_ptr<ViewState> state_;
};

}  // namespace

ViewState::ViewState() { screenshot_runtime(); }

ViewState::~ViewState() {
  stores_.clear();
  screenshot_runtime().executor().run_all();
  for (auto it = put_backs_.rbegin(); it != put_backs_.rend(); ++it) (*it)();
}

Store& ViewState::add_store(std::optional<halvane::ui::state::StoreLinks> links) {
  const halvane::ui::state::PrefsFile prefs(
      home() / ("desktop-ui-" + std::to_string(stores_.size()) + ".json"));
  stores_.push_back(links ? std::make_unique<Store>(prefs, std::move(*links))
                          : std::make_unique<Store>(prefs));
  return *stores_.back();
}

void ViewState::on_end(std::function<void()> put_back) {
  put_backs_.push_back(std::move(put_back));
}

std::unique_ptr<QWidget> held(std::unique_ptr<ViewState> state, std::unique_ptr<QWidget> view) {
  return std::make_unique<HeldView>(std::move(state), std::move(view));
}
