#pragma once

// A Store with its tick and activity feed running against a scripted core, driven by the
// manual clock, scheduler and executor of the test runtime (header-only: UI programs only).

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "api/request.hpp"
#include "support/fake_store_links.hpp"
#include "support/fixture_home.hpp"
#include "support/ui_driver.hpp"
#include "ui/state/store.hpp"

namespace test_support {

class LiveStoreTest : public ::testing::Test, protected UiDriver {
 protected:
  LiveStoreTest() { api::status_refresh_wanted = false; }
  ~LiveStoreTest() override {
    // The poll thread ends at its next message once the Store is gone.
    store_.reset();
    core_->close();
  }

  halvane::ui::state::Store& start() {
    return start_with(halvane::ui::state::StoreLinks{core_, host_, sleeper_->sleeper(), updater_});
  }
  halvane::ui::state::Store& start_with(halvane::ui::state::StoreLinks links) {
    store_ = std::make_unique<halvane::ui::state::Store>(
        halvane::ui::state::PrefsFile(home_.path() / "desktop-ui.json"), std::move(links));
    watch(*store_);
    return *store_;
  }
  const halvane::ui::state::StoreState& state() const { return store_->state(); }

  // Lets `by` pass: the ticks due run, then their requests settle.
  void pass(std::chrono::milliseconds by) {
    rt_.scheduler().advance(by);
    settle();
  }

  FixtureHome home_;
  std::shared_ptr<FakeCoreLink> core_ = std::make_shared<FakeCoreLink>();
  std::shared_ptr<FakeHost> host_ = std::make_shared<FakeHost>();
  std::shared_ptr<FakeSleeper> sleeper_ = std::make_shared<FakeSleeper>();
  std::shared_ptr<FakeUpdateLink> updater_ = std::make_shared<FakeUpdateLink>();
  std::unique_ptr<halvane::ui::state::Store> store_;
};

// A status that leaves nothing to do: signed in, registered, bound.
inline api::Status settled_status() {
  api::Status s;
  s.runtime = "ready";
  s.tunnel = "online";
  s.logged_in = true;
  s.auth_revision = 1;
  s.device_registered = true;
  s.server_state = "running";
  s.runner_state = "running";
  s.bind.state = "bound";
  return s;
}

}  // namespace test_support
