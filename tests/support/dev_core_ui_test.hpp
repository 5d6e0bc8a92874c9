#pragma once

// A UI test against the development core: a private network, a private data home, the
// production runtime (header-only: UI programs only).

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/account.hpp"
#include "api/devices.hpp"
#include "api/json.hpp"
#include "api/token.hpp"
#include "support/data_home.hpp"
#include "support/dev_core.hpp"
#include "support/fixture_home.hpp"
#include "support/private_network.hpp"
#include "support/ui_runtime.hpp"
#include "ui/runtime.hpp"

namespace test_support {

class DevCoreUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(enter_private_network());
    qt_app();
    runtime_ = halvane::ui::make_production_runtime();
  }

  // Starts the core, stopping the one running before.
  void start(std::vector<std::string> args = {}) {
    core_.reset();
    core_ = std::make_unique<DevCore>(data_dir_, std::move(args));
    ASSERT_TRUE(core_->ready());
    api::forget_local_api_token();
  }

  // Signs an account up on the running core and registers this computer with it.
  void register_this_computer(const std::string& email) {
    ASSERT_TRUE(api::register_account(email, "correct-horse-7", std::nullopt));
    std::ifstream outbox(data_dir_ / "mail" / "outbox.jsonl");
    std::string line, code;
    while (std::getline(outbox, line)) code = api::Json::parse(line).value("code", "");
    ASSERT_TRUE(api::verify_email(email, code));
    ASSERT_TRUE(api::register_device("这台电脑"));
  }

  // Runs the event loop until `done` holds; false after `limit`.
  static bool wait_for(const std::function<bool()>& done,
                       std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      QTest::qWait(20);
    }
    return true;
  }

  // Whether a click at the centre of `widget` reaches it: it is laid out, shown and not covered
  // (a dialog shown a moment ago is laid out a turn of the event loop later).
  static bool reachable(QWidget* widget) {
    QWidget* window = widget->window();
    QWidget* at = window->childAt(widget->mapTo(window, widget->rect().center()));
    return at == widget || widget->isAncestorOf(at);
  }

  // The bodies of the requests to `method path` that the core recorded, in order.
  std::vector<api::Json> recorded(const std::string& method, const std::string& path) const {
    std::vector<api::Json> out;
    std::ifstream record(data_dir_ / "devcore-requests.jsonl");
    for (std::string line; std::getline(record, line);) {
      const auto entry = api::Json::parse(line);
      if (entry["method"] == method && entry["path"] == path) out.push_back(entry["body"]);
    }
    return out;
  }

  FixtureHome home_;
  ScopedDataHome data_home_{home_.path()};
  std::filesystem::path data_dir_ = data_home_.data_dir();
  std::unique_ptr<halvane::ui::Runtime> runtime_;
  std::unique_ptr<DevCore> core_;
};

}  // namespace test_support
