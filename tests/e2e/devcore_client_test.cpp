/*
 * Runs the client against real development cores and checks both the replies and the files the two
 * sides share: the token, the saved state, the request record and the process record. The fixture
 * prepares the data home but starts no core. Tests that need one create a DevCore as a local
 * variable, so its scope decides when the core is up, and inner blocks are used to stop or restart
 * it. Since the client can hold a token from an earlier core, the fixture drops it before a test
 * and the restart test drops it again after starting a new core.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "api/request.hpp"
#include "api/status.hpp"
#include "api/token.hpp"
#include "host_session.hpp"
#include "support/data_home.hpp"
#include "support/dev_core.hpp"
#include "support/fixture_home.hpp"
#include "support/private_network.hpp"

namespace {

using test_support::DevCore;

// The client's data home is the core's data folder, as when the host starts the core.
class DevCoreClient : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_support::enter_private_network());
    api::forget_local_api_token();
  }

  void write_token(const std::string& token) {
    // Truncating keeps the permissions of an existing file. The client copes with the line break,
    // as the accepted read after restoring the right token shows.
    std::ofstream(data_dir_ / "local_api_token", std::ios::trunc) << token << '\n';
  }

  // The order of these members matters: each initializer below reads the member before it, and
  // destruction in reverse lets go of the data home before the folder it lies in.
  test_support::FixtureHome home_;
  test_support::ScopedDataHome data_home_{home_.path()};
  const std::filesystem::path data_dir_ = data_home_.data_dir();
};

TEST_F(DevCoreClient, StatusOfARunningCore) {
  DevCore core(data_dir_);
  ASSERT_TRUE(core.ready());
  EXPECT_EQ(std::filesystem::status(data_dir_ / "local_api_token").permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_TRUE(std::filesystem::exists(data_dir_ / "run" / "engine-pids.json"));

  auto status = api::get_status();
  ASSERT_TRUE(status.has_value()) << status.error().code;
  EXPECT_EQ(status->runtime, "ready");
  EXPECT_FALSE(status->logged_in);
  EXPECT_EQ(status->bind.state, "not_bound");
  EXPECT_TRUE(api::ack_notice("address_changed").has_value());
  // The kind is made up and the password is an extra field; the request is there to show that the
  // record hides the value.
  EXPECT_TRUE(api::request_json("POST", "/v1/notice/ack",
                                api::Json{{"kind", "x"}, {"password", "s3cret-pw"}})
                  .has_value());

  std::ifstream record_file(data_dir_ / "devcore-requests.jsonl");
  std::vector<api::Json> record;
  for (std::string line; std::getline(record_file, line);) record.push_back(api::Json::parse(line));
  // Exactly the three calls above, in order: whatever ready() does to find the core leaves no
  // entry.
  ASSERT_EQ(record.size(), 3u);
  EXPECT_EQ(record[0]["method"], "GET");
  EXPECT_EQ(record[0]["path"], "/v1/status");
  EXPECT_EQ(record[1]["body"].dump(), R"({"kind":"address_changed"})");
  EXPECT_EQ(record[2]["body"].dump(), R"({"kind":"x","password":"<redacted>"})");

  EXPECT_TRUE(core.stop().success());
  EXPECT_FALSE(std::filesystem::exists(data_dir_ / "run" / "engine-pids.json"));
}

TEST_F(DevCoreClient, WrongTokenOnDiskIsReadAgainUntilItIsRight) {
  DevCore core(data_dir_);
  ASSERT_TRUE(core.ready());
  // Taken before the file is overwritten, so that the right token can be put back later.
  const auto right = core.token();
  write_token("not-the-token");

  auto refused = api::get_status();
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, "local_token_invalid");
  EXPECT_EQ(refused.error().status, 401);

  write_token(right);
  // Nothing calls forget_local_api_token here: after the refusal the client has to read the file
  // again by itself.
  EXPECT_TRUE(api::get_status().has_value());
}

TEST_F(DevCoreClient, CoreDownIsUnavailable) {
  {
    // The block ends the core before the client asks, with the data folder still in place.
    DevCore core(data_dir_);
    ASSERT_TRUE(core.ready());
  }
  auto status = api::get_status();
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error(),
            api::ApiError::make("core_unavailable", "连不上 Halvane 后台服务，请稍后重试。"));
}

TEST_F(DevCoreClient, StartUpFailures) {
  const auto file = home_.path() / "a-file";
  std::ofstream(file) << "x";
  // A plain file cannot serve as the data folder, which gives 78, the status the host also uses
  // for a data home it cannot prepare.
  EXPECT_EQ(test_support::run_dev_core({"--data-dir", file.string()}).code, 78);
  EXPECT_EQ(test_support::run_dev_core({"--data-dir", data_dir_.string(), "--exit-with", "9"}).code,
            9);
  EXPECT_EQ(test_support::run_dev_core(
                {"--data-dir", data_dir_.string(), "--require-datadir-protocol", "2"})
                .code,
            2);
}

// A second core stops with "try later" instead of sharing the port with the one serving it.
TEST_F(DevCoreClient, ASecondCoreLeavesThePortToTheFirst) {
  DevCore first(data_dir_);
  ASSERT_TRUE(first.ready());
  // The second core gets a data folder of its own, so the port is the one thing the two compete
  // for.
  const auto other = home_.path() / "other";
  std::filesystem::create_directory(other);
  std::filesystem::permissions(other, std::filesystem::perms::owner_all);
  sys::SpawnOptions options;
  options.program = DevCore::program();
  options.args = {"--data-dir", other.string()};
  options.err = sys::Stdio::null;
  auto second = sys::spawn(options);
  ASSERT_TRUE(second.has_value());
  const auto status = e2e::wait_for_exit(*second, std::chrono::seconds(20));
  ASSERT_TRUE(status.has_value()) << "the second core went on serving";
  EXPECT_EQ(status->code, 75);
  EXPECT_EQ(api::get_status().value().runtime, "ready");
}

TEST_F(DevCoreClient, StateSurvivesARestart) {
  {
    DevCore core(data_dir_);
    ASSERT_TRUE(core.ready());
  }
  {
    // Written between two runs, while no core is up, and closed at the end of the statement, so
    // the next core starts from this state.
    std::ofstream(data_dir_ / "devcore-state.json")
        << R"({"status":{"tunnel":"paused","notice":{"seq":3,"kind":"address_changed","text":"t","at":1}}})";
    DevCore core(data_dir_);
    ASSERT_TRUE(core.ready());
    api::forget_local_api_token();
    auto status = api::get_status();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->tunnel, "paused");
    ASSERT_TRUE(status->notice.has_value());
    // Acknowledged in this run and looked for in the next: the notice stays away only if the core
    // saved its removal.
    ASSERT_TRUE(api::ack_notice("address_changed").has_value());
  }
  DevCore core(data_dir_);
  ASSERT_TRUE(core.ready());
  api::forget_local_api_token();
  auto status = api::get_status();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->tunnel, "paused");
  EXPECT_FALSE(status->notice.has_value());
}

}  // namespace
