/*
 * Keeps the account side of the simulated service inside one JSON document that callers pass in.
 * The "session" section holds only an e-mail address, which is looked up in "accounts" to find the
 * signed-in account. Starting or ending a session edits the session and "status" together, so the
 * two stay in step.
 */
#include "account_record.hpp"

namespace devcore {
namespace {

constexpr int kBindAttempts = 5;

}  // namespace

// The pointer leads into the document, so edits through it change the stored account. An empty
// address, or one with no entry in "accounts", gives null.
Json* signed_in_account(Json& document) {
  const auto email = DevState::section(document, "session").value("email", std::string());
  auto& accounts = DevState::section(document, "accounts");
  const auto found = accounts.find(email);
  return email.empty() || found == accounts.end() ? nullptr : &*found;
}

const Json* signed_in_account(const Json& document) {
  const auto email = DevState::section(document, "session").value("email", std::string());
  const auto& accounts = DevState::section(document, "accounts");
  const auto found = accounts.find(email);
  return email.empty() || found == accounts.end() ? nullptr : &*found;
}

void begin_session(Json& document, const std::string& email) {
  DevState::section(document, "session")["email"] = email;
  auto& status = DevState::section(document, "status");
  status["logged_in"] = true;
  // Counts sign-ins and sign-outs alike, with a missing value taken as 0. A sign-out and a new
  // sign-in move 4 to 6, so a change shows even though `logged_in` ends up the same.
  status["auth_revision"] = status.value("auth_revision", 0) + 1;
  status["auth_message"] = nullptr;
  status["bind"] = {
      {"state", "checking"},           {"attempt", 1},       {"max_attempts", kBindAttempts},
      {"next_retry_in_secs", nullptr}, {"message", nullptr}, {"kind", nullptr}};
}

void end_session(Json& document, bool account_deleted) {
  DevState::section(document, "session")["email"] = "";
  auto& status = DevState::section(document, "status");
  status["logged_in"] = false;
  status["auth_revision"] = status.value("auth_revision", 0) + 1;
  // A paused tunnel stays paused through a sign-out; any other state becomes stopped.
  if (status.value("tunnel", std::string()) != "paused") status["tunnel"] = "stopped";
  if (account_deleted) {
    status["device_registered"] = false;
    status["bind"]["state"] = "not_bound";
    document["device"] = Json::object();
  }
}

Json& account_devices(Json& account) {
  auto& devices = account["devices"];
  // A missing key was just created as null by the lookup above, so new accounts get an empty array
  // here.
  if (!devices.is_array()) devices = Json::array();
  return devices;
}

Json account_view(const Json& account) {
  const auto devices = account.find("devices");
  const auto count = devices != account.end() && devices->is_array() ? devices->size() : 0;
  return {{"id", account.value("id", "")},
          {"email", account.value("email", "")},
          {"status", "active"},
          {"device_limit", account.value("device_limit", kDefaultDeviceLimit)},
          {"devices_count", count},
          {"device_rebind_max", account.value("device_rebind_max", kDefaultRebindMax)},
          {"device_rebind_used", account.value("device_rebind_used", 0)}};
}

}  // namespace devcore
