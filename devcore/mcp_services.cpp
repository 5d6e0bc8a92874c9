/*
 * Reads and edits the MCP services inside the state document that callers pass in; nothing here
 * saves it. A login moves from pending, made by start_login, to authorized or failed through
 * settle_login, and renew_if_expired later refreshes the access token in place. Expiry is worked
 * out from stored times on each read, with no timer. The view functions reduce stored values and
 * tokens to names and flags, while remote_headers gives out the real ones for sending.
 */
#include "mcp_services.hpp"

#include <chrono>

#include "account_secrets.hpp"

namespace devcore {
namespace {

// A login started at second 1000 is still pending at 1600 and expired from 1601.
constexpr long long kPendingLifetimeSecs = 600;
constexpr long long kAccessLifetimeSecs = 3600;

// Wall-clock time, because the stamps are kept in the document and have to keep their meaning
// after a restart, which a steady clock would not give.
long long now_secs() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

Json names_of(const Json& values) {
  Json names = Json::array();
  if (!values.is_object()) return names;
  for (const auto& [name, value] : values.items()) names.push_back(name);
  return names;
}

// Only a reading of the record: the stored state stays "pending". A missing started_at counts as 0
// and therefore as long expired.
bool pending_expired(const Json& login) {
  return login.value("state", "") == "pending" &&
         now_secs() - login.value("started_at", 0LL) > kPendingLifetimeSecs;
}

// The empty key is refused first, since a pending login stored without a key reads as "" and would
// match it.
bool pending_with_key(const Json& service, const std::string& key) {
  const auto login = service.value("remote", Json::object()).value("login", Json());
  return !key.empty() && login.is_object() && login.value("state", "") == "pending" &&
         login.value("key", "") == key && !pending_expired(login);
}

}  // namespace

bool valid_service_id(std::string_view id) {
  return id.find_first_not_of('.') != std::string_view::npos;
}

// Creates the list when it is missing and replaces a value that is not an array, so it may change
// the document even on a lookup.
Json& service_list(Json& document) {
  auto& list = DevState::section(document, "mcp")["services"];
  if (!list.is_array()) list = Json::array();
  return list;
}

// The pointer leads into the services array and holds only until services are added or removed.
Json* find_service(Json& document, const std::string& id) {
  for (auto& service : service_list(document)) {
    if (service.value("id", "") == id) return &service;
  }
  return nullptr;
}

// Unlike the overload for a mutable document, this one creates nothing; a missing list is simply
// no match.
const Json* find_service(const Json& document, const std::string& id) {
  const auto& mcp = DevState::section(document, "mcp");
  const auto list = mcp.find("services");
  if (list == mcp.end() || !list->is_array()) return nullptr;
  for (const auto& service : *list) {
    if (service.value("id", "") == id) return &service;
  }
  return nullptr;
}

Json login_view(const Json& login) {
  if (!login.is_object()) {
    return {{"state", "none"},
            {"message", "尚未登录"},
            {"auth_url", nullptr},
            {"expires_at", nullptr},
            {"has_refresh", false}};
  }
  const bool pending = login.value("state", "") == "pending";
  if (pending_expired(login)) {
    return {{"state", "failed"},
            {"message", "授权链接已过期，请重新登录"},
            {"auth_url", nullptr},
            {"expires_at", nullptr},
            {"has_refresh", false}};
  }
  // auth_url is given only while pending, and of the refresh token only its presence is shown.
  return {{"state", login.value("state", "")},
          {"message", login.value("message", Json())},
          {"auth_url", pending ? login.value("auth_url", Json()) : Json()},
          {"expires_at", login.value("expires_at", Json())},
          {"has_refresh", login.contains("refresh_token")}};
}

Json service_view(const Json& service) {
  Json view = {{"id", service.value("id", "")},
               {"name", service.value("name", "")},
               {"executable", service.value("executable", "")},
               {"args", service.value("args", Json::array())},
               {"cwd", service.value("cwd", Json())},
               {"enabled", service.value("enabled", true)},
               {"env_keys", names_of(service.value("env", Json::object()))}};
  const auto remote = service.value("remote", Json());
  if (remote.is_object()) {
    const auto login = remote.value("login", Json());
    // A service without a login has null here, not the "none" object login_view would give.
    view["remote"] = {{"url", remote.value("url", "")},
                      {"headers", names_of(remote.value("headers", Json::object()))},
                      {"auth", remote.value("auth", "none")},
                      {"oauth_client_id", remote.value("oauth_client_id", Json())},
                      {"login", login.is_object() ? login_view(login) : Json()}};
  }
  return view;
}

std::string start_login(Json& service, const std::string& page_base) {
  const auto key = random_hex(16);
  const auto url = page_base + "/oauth/authorize?request=" + key;
  // Replaces the earlier login whole, so an approved one loses its tokens and an older page's key
  // no longer matches.
  service["remote"]["login"] = {
      {"state", "pending"}, {"key", key}, {"started_at", now_secs()}, {"auth_url", url}};
  return url;
}

Json* pending_login(Json& document, const std::string& key) {
  for (auto& service : service_list(document)) {
    if (pending_with_key(service, key)) return &service;
  }
  return nullptr;
}

const Json* pending_login(const Json& document, const std::string& key) {
  const auto& mcp = DevState::section(document, "mcp");
  if (!mcp.contains("services") || !mcp["services"].is_array()) return nullptr;
  for (const auto& service : mcp["services"]) {
    if (pending_with_key(service, key)) return &service;
  }
  return nullptr;
}

// Does not check that the login is pending, so the service should come from pending_login. Both
// outcomes overwrite the record and drop its key, so the same page request cannot be settled
// twice.
void settle_login(Json& service, bool approved) {
  auto& login = service["remote"]["login"];
  if (!approved) {
    login = {{"state", "failed"}, {"message", "授权被拒绝"}};
    return;
  }
  login = {{"state", "authorized"},
           {"message", nullptr},
           {"expires_at", now_secs() + kAccessLifetimeSecs},
           {"access_token", random_hex(24)},
           {"refresh_token", random_hex(24)}};
}

// Uses the same boundary as access_token_valid: at the second in expires_at the token is no longer
// valid and can be renewed. Call it before remote_headers, which adds the token without looking at
// its expiry. The refresh token stays as it is.
void renew_if_expired(Json& service) {
  if (!service.contains("remote") || !service["remote"].contains("login")) return;
  auto& login = service["remote"]["login"];
  if (!login.is_object() || login.value("state", "") != "authorized" ||
      !login.contains("refresh_token") || login.value("expires_at", 0LL) > now_secs()) {
    return;
  }
  login["access_token"] = random_hex(24);
  login["expires_at"] = now_secs() + kAccessLifetimeSecs;
}

bool access_token_valid(const Json& document, const std::string& token) {
  const auto& mcp = DevState::section(document, "mcp");
  // An empty token would equal the "" read from a login that has no access_token.
  if (token.empty() || !mcp.contains("services")) return false;
  for (const auto& service : mcp["services"]) {
    const auto login = service.value("remote", Json::object()).value("login", Json());
    if (login.is_object() && login.value("state", "") == "authorized" &&
        login.value("access_token", "") == token && login.value("expires_at", 0LL) > now_secs()) {
      return true;
    }
  }
  return false;
}

HeaderValues remote_headers(const Json& service) {
  const auto remote = service.value("remote", Json::object());
  HeaderValues headers;
  const auto stored = remote.value("headers", Json::object());
  for (const auto& [name, value] : stored.items()) {
    if (value.is_string()) headers[name] = value.get<std::string>();
  }
  const auto login = remote.value("login", Json());
  if (login.is_object() && login.value("state", "") == "authorized") {
    // Set after the stored headers, so the login's token replaces an Authorization value the user
    // entered.
    headers["Authorization"] = "Bearer " + login.value("access_token", "");
  }
  return headers;
}

}  // namespace devcore
