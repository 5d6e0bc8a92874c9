#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "api/token.hpp"
#include "support/data_home.hpp"
#include "support/dev_core.hpp"
#include "support/fixture_home.hpp"
#include "support/private_network.hpp"

namespace e2e {

// A test against a real development core whose data folder is the client's data home, as when
// the host starts the core. `start` (re)starts the core with its state file kept.
class CoreSession : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(test_support::enter_private_network()); }

  void start(std::vector<std::string> args = {}) {
    core_.reset();
    core_ = std::make_unique<test_support::DevCore>(data_dir_, std::move(args));
    ASSERT_TRUE(core_->ready());
    api::forget_local_api_token();
  }

  // A folder of the fixture home, created.
  std::filesystem::path folder(const std::string& name) const {
    const auto path = home_.path() / name;
    std::filesystem::create_directories(path);
    return path;
  }

  test_support::FixtureHome home_;
  test_support::ScopedDataHome data_home_{home_.path()};
  const std::filesystem::path data_dir_ = data_home_.data_dir();
  std::unique_ptr<test_support::DevCore> core_;
};

}  // namespace e2e
