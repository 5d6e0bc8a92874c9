// Diagnostics, the diagnostics package and the connection self-test against the development
// core.
#include <fstream>

#include "account_session.hpp"
#include "api/device_policy.hpp"
#include "api/diagnostics.hpp"
#include "api/remote_access.hpp"
#include "product.hpp"
#include "sys/child.hpp"

namespace {

// Runs the diagnostics calls against a started core: what it reports about itself, what the
// exported archive holds and hides, and how the self-test's steps follow the account and the
// device. Every test calls start() first, since the api calls need a core to answer them. The
// archive is checked from outside through the tar helper, and a self-test run is reduced to
// key:state strings so that one comparison covers the order and the outcome of its steps.
class DevCoreDiagnostics : public e2e::AccountSession {
 protected:
  // The names in a tar archive, as tar(1) lists them, and one member's content.
  static std::string tar(const std::vector<std::string>& args) {
    sys::SpawnOptions options;
    options.program = "/usr/bin/tar";
    options.args = args;
    options.out = sys::Stdio::pipe;
    // Standard error gets its own pipe, so tar's messages stay out of the text that is returned.
    options.err = sys::Stdio::pipe;
    auto child = sys::spawn(options);
    if (!child) return {};
    auto captured = child->communicate();
    // A tar that cannot be started gives empty text and one that exits with an error gives "tar
    // failed". Neither holds a member name, so the checks that a name is present fail as they
    // should.
    return captured && captured->status.success() ? captured->out : "tar failed";
  }

  static std::vector<std::string> step_states(const api::SelfTest& test) {
    std::vector<std::string> states;
    for (const auto& step : test.steps) states.push_back(step.key + ":" + step.state);
    return states;
  }
};

TEST_F(DevCoreDiagnostics, DiagnosticsDescribeThisCore) {
  start();
  const auto info = api::get_diagnostics().value();
  EXPECT_EQ(info.core_version, product::kVersion);
  EXPECT_EQ(info.data_dir, data_dir_.string());
  EXPECT_EQ(info.logs_dir, (data_dir_ / "logs").string());
  EXPECT_EQ(info.local_api_listen, "127.0.0.1:7616");
  EXPECT_FALSE(info.os.empty());
  EXPECT_FALSE(info.arch.empty());
  ASSERT_TRUE(info.startup.has_value());
  // Nobody has signed in yet, hence an empty store and absent credentials. A missing key would
  // read as "" and fail both checks.
  EXPECT_EQ(info.startup->value("login_store", ""), "empty");
  EXPECT_EQ(info.startup->value("device_credentials", ""), "absent");
}

TEST_F(DevCoreDiagnostics, ExportWritesAnArchiveWithSecretsHidden) {
  start();
  const std::string address = "https://mcp.halvane.dev/d/dev_1/hlv_cap_0123456789abcdef/mcp";
  // Appending keeps what the log already holds, and the temporary stream closes at the end of the
  // statement, so the line is on disk before the export reads it.
  std::ofstream(data_dir_ / "logs" / "desktop.log", std::ios::app) << "地址 " << address << '\n';

  const auto exported = api::export_diagnostics().value();
  EXPECT_FALSE(exported.opened);
  const std::filesystem::path package = exported.path;
  EXPECT_EQ(package.parent_path(), data_dir_ / "diagnostics");
  ASSERT_TRUE(std::filesystem::is_regular_file(package));
  // Masking with perms::all leaves the nine permission bits, so the equality means exactly 0600:
  // nobody but the owner may read the package.
  EXPECT_EQ(std::filesystem::status(package).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  const auto names = tar({"-tf", package.string()});
  for (const auto* name : {"diagnostics.json", "status.json", "mcp-services.json",
                           "logs/desktop.log", "logs/halvane-core.log"}) {
    EXPECT_NE(names.find(name), std::string::npos) << name << " missing from\n" << names;
  }
  // The names checked above prove that the listing worked, so the absence of the state file and
  // the token here means something.
  EXPECT_EQ(names.find("devcore-state.json"), std::string::npos);
  EXPECT_EQ(names.find("local_api_token"), std::string::npos);
  const auto log = tar({"-xOf", package.string(), "logs/desktop.log"});
  // The text before the address survives, which shows that the line was masked and not dropped.
  EXPECT_NE(log.find("地址 "), std::string::npos);
  EXPECT_EQ(log.find("0123456789abcdef"), std::string::npos) << "the address is hidden";
  const auto diagnostics = api::Json::parse(tar({"-xOf", package.string(), "diagnostics.json"}));
  EXPECT_EQ(diagnostics.value("core_version", ""), product::kVersion);
}

TEST_F(DevCoreDiagnostics, SelfTestStopsAtTheFirstFailingStep) {
  start();
  // Without an account the second step fails, and the three that depend on it are skipped, not
  // failed.
  auto test = api::run_self_test().value();
  EXPECT_FALSE(test.ok);
  EXPECT_EQ(step_states(test),
            (std::vector<std::string>{"core:ok", "account:fail", "device:skipped", "tunnel:skipped",
                                      "reach:skipped"}));
  EXPECT_EQ(test.steps.at(1).detail, "还没有登录账号");
  // A skipped step never ran, so it has no duration.
  EXPECT_FALSE(test.steps.at(2).ms.has_value());

  bring_online();
  test = api::run_self_test().value();
  EXPECT_TRUE(test.ok);
  EXPECT_EQ(step_states(test), (std::vector<std::string>{"core:ok", "account:ok", "device:ok",
                                                         "tunnel:ok", "reach:ok"}));
  for (const auto& step : test.steps) {
    EXPECT_FALSE(step.label.empty());
    EXPECT_TRUE(step.ms.has_value());
  }
  const auto log = api::get_access_log(20, std::nullopt).value();
  // One entry for two runs: the first stopped before its reach step and sent no request to the
  // address.
  ASSERT_EQ(log.items.size(), 1u);
  EXPECT_EQ(log.items[0].client, "halvane-selftest");
  EXPECT_FALSE(log.items[0].denied.has_value());

  ASSERT_TRUE(api::pause_remote());
  test = api::run_self_test().value();
  EXPECT_FALSE(test.ok);
  // Index 3 is the tunnel step. A pause is reported there, with a detail that tells the user to
  // resume.
  EXPECT_EQ(test.steps.at(3).state, "fail");
  EXPECT_EQ(test.steps.at(3).detail, "远程访问已暂停，恢复后再试");
}

}  // namespace
