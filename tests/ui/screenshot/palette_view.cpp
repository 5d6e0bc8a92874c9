// The command palette over the window: an empty query, a query that finds entries of all four
// groups, and one that finds nothing.
#include <QApplication>
#include <QLineEdit>
#include <chrono>
#include <memory>
#include <thread>

#include "screenshot_runtime.hpp"
#include "support/fake_store_links.hpp"
#include "ui/palette/palette.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/flex.hpp"
#include "view_registry.hpp"
#include "view_state.hpp"

namespace palette_view {
namespace {

using namespace halvane::ui;
using namespace std::chrono_literals;

// A signed-in, registered Store that has read three projects and has an update on offer.
state::Store& palette_store(ViewState& view_state) {
  api::Status status;
  status.logged_in = true;
  status.device_registered = true;
  auto core = std::make_shared<test_support::FakeCoreLink>();
  core->set_status(status);
  api::ProjectList list;
  list.projects = {{"p-app", "halvane-app", "/Users/me/halvane-app"},
                   {"p-web", "website", R"(\\?\C:\Users\me\website)"},
                   {"p-notes", "<b>notes</b>", "/Users/me/Documents/very/long/path/to/notes"}};
  core->set_projects(list);
  state::Store& store = view_state.add_live_store(core);
  store.take_update_offer(test_support::FakeUpdateLink::offer("0.0.56"));
  store.refresh_projects();
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!store.state().projects && std::chrono::steady_clock::now() < deadline) {
    screenshot_runtime().scheduler().advance(1s);
    screenshot_runtime().executor().run_all();
    QApplication::processEvents();
    std::this_thread::sleep_for(10ms);
  }
  return store;
}

QWidget* window_area(state::Store& store, const QString& query) {
  widgets::BoxLook look;
  look.fill = widgets::Fill{style::Role::bg};
  auto* area = new widgets::Box(look);
  area->setFixedSize(620, 560);
  auto* palette = new palette::Palette(store, {"账号", "⌘B"}, area);
  palette->input()->setText(query);
  return area;
}

std::unique_ptr<QWidget> build_palette() {
  auto view_state = std::make_unique<ViewState>();
  state::Store& store = palette_store(*view_state);
  auto view = std::make_unique<QWidget>();
  auto* row = widgets::hbox(view.get());
  row->addWidget(window_area(store, {}));
  row->addWidget(window_area(store, QStringLiteral("p")));
  row->addWidget(window_area(store, QStringLiteral("没有这一项")));
  return held(std::move(view_state), std::move(view));
}

[[maybe_unused]] const bool kRegistered =
    register_screenshot_view("palette", {build_palette, {1860, 560}});

}  // namespace
}  // namespace palette_view
