#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "support/fake_store_links.hpp"
#include "support/fixture_home.hpp"
#include "support/scripted_core.hpp"
#include "ui/state/store.hpp"
#include "ui/state/store_links.hpp"

// What one build of a view stands on, made afresh for each build so that no build sees what an
// earlier one left: a home that HOME points at, a scripted core that answers the local API, and
// the Stores the view reads. It lives exactly as long as the view (see `held`).
class ViewState {
 public:
  ViewState();
  // Runs the requests the view left waiting while its own core still answers them, so that no
  // later view's core does; then puts back what was handed to `on_end`.
  ~ViewState();
  ViewState(const ViewState&) = delete;
  ViewState& operator=(const ViewState&) = delete;

  test_support::ScriptedCore& core() { return core_; }
  const std::filesystem::path& home() const { return home_.path(); }

  // A Store on a preferences file of its own in the home: one that neither ticks nor polls, or
  // one that reads through `links`.
  halvane::ui::state::Store& add_store(
      std::optional<halvane::ui::state::StoreLinks> links = std::nullopt);
  // A Store whose own reads `core` answers, with a host that takes every message. Its activity
  // poll waits until the view goes: a poll failing at once would render the view again at a
  // moment of the machine's choosing, in the middle of what the build does.
  halvane::ui::state::Store& add_live_store(std::shared_ptr<test_support::FakeCoreLink> core);

  // What the view changed outside itself, put back when it goes.
  void on_end(std::function<void()> put_back);

 private:
  test_support::FixtureHome home_;
  test_support::ScriptedCore core_;
  std::vector<std::unique_ptr<halvane::ui::state::Store>> stores_;
  std::vector<std::function<void()>> put_backs_;
};

// `view` with the state it was built on: the view's widgets hold the Stores, so they go first.
std::unique_ptr<QWidget> held(std::unique_ptr<ViewState> state, std::unique_ptr<QWidget> view);
