// Signing up, signing in and registering this computer against the development core, as the
// first-run flow does it, with the status fields the UI reads at every step.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "api/account.hpp"
#include "api/devices.hpp"
#include "api/request.hpp"
#include "api/status.hpp"
#include "core_session.hpp"
#include "support/test_secrets.hpp"

namespace {

constexpr const char* kEmail = "walk@example.com";
using test_secrets::kPassword;
using test_secrets::kWrongPassword;

class DevCoreAccount : public e2e::CoreSession {
 protected:
  // The code of the latest mail the core "sent" to this address.
  std::string mailed_code(const std::string& email) const {
    std::ifstream outbox(data_dir_ / "mail" / "outbox.jsonl");
    std::string line;
    std::string code;
    // The file holds one JSON object per line and is read to its end, so a later mail to the same
    // address replaces the code of an earlier one. With no such mail the result is empty, which
    // the length check in sign_up turns into a failure.
    while (std::getline(outbox, line)) {
      const auto mail = api::Json::parse(line);
      if (mail.value("to", "") == email) code = mail.value("code", "");
    }
    return code;
  }

  api::Status status() const {
    auto read = api::get_status();
    // A failed read marks the test as failed but does not end it: the caller goes on with a
    // default Status.
    EXPECT_TRUE(read.has_value()) << read.error().code << " " << read.error().message;
    return read.value_or(api::Status{});
  }

  // The status once `ready` holds for it, polled as the UI does while binding.
  api::Status status_when(const std::function<bool(const api::Status&)>& ready) const {
    // When the 15 seconds run out, the last status is returned even though `ready` does not hold
    // for it, so callers still have to check the field they waited for.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    auto current = status();
    while (!ready(current) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      current = status();
    }
    return current;
  }

  // Every log file in the data home, joined.
  std::string all_logs() const {
    std::string text;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data_dir_ / "logs")) {
      if (!entry.is_regular_file()) continue;
      // A stream for each file: copying an empty log inserts nothing and sets the failbit, and a
      // shared stream would then drop the files after it.
      std::stringstream file;
      file << std::ifstream(entry.path()).rdbuf();
      text += file.str();
    }
    return text;
  }

  // Needs a running core and leaves the account signed in, since confirming the address is what
  // signs in. A failed ASSERT returns from this helper alone; the calling test goes on.
  void sign_up() {
    ASSERT_TRUE(api::register_account(kEmail, kPassword, std::nullopt).has_value());
    const auto code = mailed_code(kEmail);
    ASSERT_EQ(code.size(), 6u);
    ASSERT_TRUE(api::verify_email(kEmail, code).has_value());
  }

  // Edits the account in the core's state file while the core is stopped, then starts it again.
  void edit_account(const std::function<void(api::Json&)>& edit) {
    // The core has to be down before its file is read, or a save by the running core could
    // overwrite the edit.
    core_.reset();
    const auto file = data_dir_ / "devcore-state.json";
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    auto document = api::Json::parse(text.str());
    edit(document["accounts"][kEmail]);
    // The temporary stream closes at the end of this statement, so the document is completely
    // written before the next core starts.
    std::ofstream(file, std::ios::trunc) << document.dump(2);
    start();
  }
};

TEST_F(DevCoreAccount, SignUpRegisterRotateAndLogOut) {
  start();
  auto before = status();
  EXPECT_FALSE(before.logged_in);
  EXPECT_FALSE(before.device_registered);

  ASSERT_TRUE(api::register_account(kEmail, kPassword, std::nullopt).has_value());
  EXPECT_FALSE(status().logged_in) << "signed in only once the address is confirmed";
  EXPECT_FALSE(api::verify_email(kEmail, "not-it").has_value());
  const auto code = mailed_code(kEmail);
  ASSERT_TRUE(api::verify_email(kEmail, code).has_value());
  auto signed_in = status();
  EXPECT_TRUE(signed_in.logged_in);
  // The revision rises by exactly one over the whole sign-up: neither the registration nor the
  // refused code moved it.
  EXPECT_EQ(signed_in.auth_revision, before.auth_revision + 1);
  EXPECT_EQ(status_when([](const auto& s) { return s.bind.state != "checking"; }).bind.state,
            "not_bound");

  const auto account = api::get_account().value();
  EXPECT_EQ(account.email, kEmail);
  EXPECT_EQ(account.devices_count, 0);
  EXPECT_EQ(account.device_limit, 2);

  const auto registered = api::register_device("我的电脑").value();
  EXPECT_FALSE(registered.rebound);
  EXPECT_FALSE(registered.address_changed) << "a first registration replaced no address";
  ASSERT_TRUE(registered.mcp_url.has_value());
  const auto online = status_when([](const auto& s) { return s.tunnel == "online"; });
  EXPECT_EQ(online.tunnel, "online");
  EXPECT_TRUE(online.device_registered);
  EXPECT_EQ(online.bind.state, "");
  EXPECT_EQ(api::get_device().value().mcp_url, registered.mcp_url);
  EXPECT_EQ(api::get_account().value().devices_count, 1);

  // The call answers while the check is still under way. The outcome comes from later statuses,
  // where an empty state together with device_registered means that the computer is bound.
  const auto bind = api::bind_device().value();
  EXPECT_EQ(bind.bind.state, "checking");
  const auto bound = status_when([](const auto& s) { return s.bind.state != "checking"; });
  EXPECT_EQ(bound.bind.state, "");
  EXPECT_TRUE(bound.device_registered);

  const auto again = api::register_device("别的名字").value();
  EXPECT_TRUE(again.rebound);
  EXPECT_EQ(again.mcp_url, registered.mcp_url);
  EXPECT_EQ(again.device_name, "我的电脑");

  const auto rotated = api::rotate_device_address().value();
  EXPECT_NE(rotated.mcp_url, *registered.mcp_url);
  EXPECT_EQ(api::get_device().value().mcp_url, rotated.mcp_url);
  std::stringstream state_file;
  state_file << std::ifstream(data_dir_ / "devcore-state.json").rdbuf();
  // The 8 is the length of the prefix hlv_cap_, and the 32 characters after it are the token.
  // Searching for the token alone also finds it where the rest of the address is not stored with
  // it.
  const auto old_token = registered.mcp_url->substr(registered.mcp_url->find("hlv_cap_") + 8, 32);
  EXPECT_EQ(state_file.str().find(old_token), std::string::npos) << "the old address is gone";

  const auto revision = status().auth_revision;
  ASSERT_TRUE(api::logout().has_value());
  const auto out = status();
  EXPECT_FALSE(out.logged_in);
  EXPECT_EQ(out.auth_revision, revision + 1);
  EXPECT_TRUE(out.device_registered) << "the registration outlives a logout";
  EXPECT_EQ(out.tunnel, "stopped");

  const auto logs = all_logs();
  // This text proves that logs were read: on empty text the searches for secrets below would pass
  // without showing anything.
  EXPECT_NE(logs.find("mail written"), std::string::npos);
  for (const std::string& secret : {std::string(kPassword), code, old_token}) {
    EXPECT_EQ(logs.find(secret), std::string::npos) << "a secret reached a log";
  }
}

TEST_F(DevCoreAccount, ASignUpPasswordOutsideEightTo128CharactersIsRefused) {
  start();
  // Five characters fall short of the range and 129 is one past its end; the password accepted
  // below has 8, the lower bound itself.
  for (const std::string& password : {std::string("abcde"), std::string(129, 'a')}) {
    const auto refused = api::register_account(kEmail, password, std::nullopt);
    ASSERT_FALSE(refused.has_value()) << password.size();
    EXPECT_EQ(refused.error().status, 400);
    EXPECT_EQ(refused.error().message, "新密码需要 8～128 个字符");
  }
  EXPECT_TRUE(api::register_account(kEmail, "abcdefgh", std::nullopt).has_value());
}

TEST_F(DevCoreAccount, WrongPasswordIsASignInErrorNotAnExpiredSession) {
  start();
  sign_up();
  ASSERT_TRUE(api::logout().has_value());
  // The flag is shared by the whole process and earlier calls may have set it. Cleared here, it
  // shows whether the refused sign-in itself asks for a status refresh.
  api::status_refresh_wanted = false;
  const auto refused = api::login(kEmail, kWrongPassword);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, "invalid_credentials");
  EXPECT_EQ(refused.error().status, 400);
  EXPECT_EQ(refused.error().message, "邮箱或密码不正确。");
  EXPECT_FALSE(api::status_refresh_wanted.load());
  EXPECT_FALSE(status().logged_in);
  ASSERT_TRUE(api::login(kEmail, kPassword).has_value());
  EXPECT_TRUE(status().logged_in);
  EXPECT_FALSE(api::delete_account(kWrongPassword).has_value());
  ASSERT_TRUE(api::delete_account(kPassword).has_value());
  EXPECT_FALSE(status().logged_in);
  EXPECT_EQ(api::login(kEmail, kPassword).error().code, "invalid_credentials");
}

TEST_F(DevCoreAccount, LimitsCarryTheirNumbersAndADeletedComputerIsGone) {
  start();
  sign_up();
  const auto here = api::register_device("这台").value().device_id;
  // Adds a second computer and marks the one permitted rebind as used. The device limit stays as
  // it was, so both computers still fit.
  edit_account([](api::Json& account) {
    account["devices"].push_back({{"id", "dev_old"}, {"name", "旧电脑"}, {"created_at", ""}});
    account["device_rebind_max"] = 1;
    account["device_rebind_used"] = 1;
  });
  EXPECT_EQ(api::list_devices().value().size(), 2u);

  ASSERT_TRUE(api::delete_device(here).has_value());
  EXPECT_EQ(api::delete_device(here).error().status, 404);
  EXPECT_FALSE(status().device_registered);
  EXPECT_FALSE(api::get_device().value().mcp_url.has_value());

  // Deleting this computer freed a place, so the refusal comes from the rebind count: 1 used of 1
  // allowed.
  const auto rebind = api::register_device("这台");
  ASSERT_FALSE(rebind.has_value());
  EXPECT_EQ(rebind.error().code, "rebind_limit_reached");
  EXPECT_EQ(rebind.error().message, "30 天内最多更换 1 台电脑，请过些天再试。");

  // With the limit at 1, the old computer left on the account fills it. The rebind count is still
  // used up too, so this also shows that the device limit is reported first.
  edit_account([](api::Json& account) { account["device_limit"] = 1; });
  const auto full = api::register_device("这台");
  ASSERT_FALSE(full.has_value());
  EXPECT_EQ(full.error().code, "device_limit_reached");
  EXPECT_EQ(full.error().message, "设备数量已满（1 台）。请先删除一台不用的设备。");
}

}  // namespace
