#pragma once

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "api/account.hpp"
#include "api/devices.hpp"
#include "api/status.hpp"
#include "core_session.hpp"
#include "support/test_secrets.hpp"

namespace e2e {

// A development core with a signed-up account, and the steps that bring this computer online.
class AccountSession : public CoreSession {
 protected:
  static constexpr const char* kEmail = "e2e@example.com";

  // The code of the latest mail the core "sent" to this address.
  std::string mailed_code(const std::string& email) const {
    std::ifstream outbox(data_dir_ / "mail" / "outbox.jsonl");
    std::string code;
    for (std::string line; std::getline(outbox, line);) {
      const auto mail = api::Json::parse(line);
      if (mail.value("to", "") == email) code = mail.value("code", "");
    }
    return code;
  }

  void sign_up() {
    ASSERT_TRUE(api::register_account(kEmail, test_secrets::kPassword, std::nullopt));
    ASSERT_TRUE(api::verify_email(kEmail, mailed_code(kEmail)));
  }

  api::Status status_when(const std::function<bool(const api::Status&)>& ready) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    auto current = api::get_status().value_or(api::Status{});
    while (!ready(current) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      current = api::get_status().value_or(api::Status{});
    }
    return current;
  }

  // Signs up, registers this computer and waits until its tunnel is online.
  void bring_online() {
    sign_up();
    ASSERT_TRUE(api::register_device("这台电脑"));
    ASSERT_EQ(status_when([](const auto& s) { return s.tunnel == "online"; }).tunnel, "online");
  }

  // Edits the core's state file while the core is stopped, then starts it again.
  void edit_state(const std::function<void(api::Json&)>& edit) {
    core_.reset();
    const auto file = data_dir_ / "devcore-state.json";
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    auto document = api::Json::parse(text.str());
    edit(document);
    std::ofstream(file, std::ios::trunc) << document.dump(2);
    start();
  }
};

}  // namespace e2e
