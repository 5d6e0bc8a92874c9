/*
 * Ties a view's widgets to the state they read and takes both down in a fixed order. HeldView owns
 * the pair: its widgets go first, then ViewState drops its Stores, drains the shared executor and
 * runs the put-backs.
 */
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
  // Deleted by hand because QWidget deletes its children in its own destructor, which runs after
  // state_ and its Stores are gone.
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
  // Newest first, so a change made on top of an earlier one is undone before it.
  for (auto it = put_backs_.rbegin(); it != put_backs_.rend(); ++it) (*it)();
}

Store& ViewState::add_store(std::optional<halvane::ui::state::StoreLinks> links) {
  // The count before the push names the file: the first Store gets desktop-ui-0.json, the second
  // desktop-ui-1.json.
  const halvane::ui::state::PrefsFile prefs(
      home() / ("desktop-ui-" + std::to_string(stores_.size()) + ".json"));
  stores_.push_back(links ? std::make_unique<Store>(prefs, std::move(*links))
                          : std::make_unique<Store>(prefs));
  return *stores_.back();
}

Store& ViewState::add_live_store(std::shared_ptr<test_support::FakeCoreLink> core) {
  // After the Store: the poll thread ends at the failure once nothing takes its messages.
  on_end([core] { core->close(); });
  return add_store(
      halvane::ui::state::StoreLinks{core, std::make_shared<test_support::FakeHost>(),
                                     std::make_shared<test_support::FakeSleeper>()->sleeper(),
                                     halvane::ui::state::offline_store_links().updater});
}

void ViewState::on_end(std::function<void()> put_back) {
  put_backs_.push_back(std::move(put_back));
}

std::unique_ptr<QWidget> held(std::unique_ptr<ViewState> state, std::unique_ptr<QWidget> view) {
  return std::make_unique<HeldView>(std::move(state), std::move(view));
}
