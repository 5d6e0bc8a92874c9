/*
 * Sends the requests about MCP services to the local API and builds their JSON bodies. A call that
 * puts an id in its path first has it checked by path_segment, and a refused id ends the call
 * before a request is made. Replies are decoded into a record by request_record or handed on as
 * Json by request_json. The to_json methods add keys in a fixed order, which ordered_json keeps,
 * and the state and kind words of replies are sorted into enums on demand.
 */
#include "api/mcp.hpp"

#include "api/request.hpp"
#include "api/words.hpp"

namespace api {
namespace {

constexpr std::uint64_t kServiceTimeoutSecs = 90;
constexpr std::uint64_t kProbeTimeoutSecs = 45;

Json text_list(const std::vector<std::string>& texts) {
  // Starting from an explicit array makes an empty list come out as [] and not as null; the maps
  // below start from an object for the same reason.
  Json list = Json::array();
  for (const auto& text : texts) list.push_back(text);
  return list;
}

Json text_map(const TextMap& map) {
  Json object = Json::object();
  for (const auto& [name, value] : map) object[name] = value;
  return object;
}

Json kept_map(const KeptValues& map) {
  Json object = Json::object();
  // A none becomes null, which asks the core to keep its value, while an empty string is sent as a
  // value: A without a value and B set to "x" give {"A":null,"B":"x"}.
  for (const auto& [name, value] : map) object[name] = or_null(value);
  return object;
}

std::expected<std::string, ApiError> provider_path(std::string_view id, std::string_view suffix) {
  auto segment = path_segment(id);
  if (!segment) return std::unexpected(std::move(segment.error()));
  // The suffix is appended as it stands and must bring its own slash: segment fs with "/tools"
  // gives /v1/mcp/providers/fs/tools, and an empty suffix names the provider itself.
  return "/v1/mcp/providers/" + *segment + std::string(suffix);
}

std::expected<std::string, ApiError> remote_path(std::string_view id, std::string_view suffix) {
  auto segment = path_segment(id);
  if (!segment) return std::unexpected(std::move(segment.error()));
  return "/v1/mcp/remote/" + *segment + std::string(suffix);
}

}  // namespace

Json LoginStatus::to_json() const {
  Json out = Json::object();
  out["state"] = state;
  // Absent values are written as null, so the five keys are present whatever the login's state.
  out["message"] = or_null(message);
  out["auth_url"] = or_null(auth_url);
  out["expires_at"] = or_null(expires_at);
  out["has_refresh"] = has_refresh;
  return out;
}

LoginState LoginStatus::login_state() const {
  // Other is handed over as the fallback for a state outside these three words.
  return word_of(state, LoginState::Other,
                 {{"pending", LoginState::Pending},
                  {"authorized", LoginState::Authorized},
                  {"failed", LoginState::Failed}});
}

// Compares exactly, so an empty or unknown auth counts as not using OAuth, just as "none" does.
bool RemoteInfo::uses_oauth() const { return auth == kAuthOAuth; }

ProbeKind ProbeResult::probe_kind() const {
  return word_of(kind, ProbeKind::Other,
                 {{"open", ProbeKind::Open},
                  {"oauth", ProbeKind::OAuth},
                  {"auth_required", ProbeKind::AuthRequired}});
}

Json RemoteInfo::to_json() const {
  Json out = Json::object();
  out["url"] = url;
  out["headers"] = text_list(headers);
  out["auth"] = auth;
  out["oauth_client_id"] = or_null(oauth_client_id);
  // LoginStatus is written by its own to_json, so or_null, which builds a Json straight from the
  // value, is not used here.
  out["login"] = login ? login->to_json() : Json(nullptr);
  return out;
}

Json McpProvider::to_json() const {
  Json out = Json::object();
  out["id"] = id;
  out["name"] = name;
  out["executable"] = executable;
  out["args"] = text_list(args);
  out["cwd"] = or_null(cwd);
  out["enabled"] = or_null(enabled);
  out["env_keys"] = text_list(env_keys);
  if (remote) out["remote"] = remote->to_json();
  return out;
}

Json RemoteSave::to_json() const {
  Json out = Json::object();
  out["id"] = id;
  out["name"] = name;
  out["url"] = url;
  out["enabled"] = or_null(enabled);
  out["headers"] = kept_map(headers);
  out["auth"] = auth;
  out["oauth_client_id"] = or_null(oauth_client_id);
  // The secret is in the result as plain text, as are the header values, so this Json needs the
  // same care as the RemoteSave itself.
  out["oauth_client_secret"] = or_null(oauth_client_secret);
  return out;
}

std::expected<std::vector<McpProvider>, ApiError> list_mcp_providers() {
  return request_record<std::vector<McpProvider>>("GET", "/v1/mcp/providers", std::nullopt,
                                                  kDefaultReadTimeoutSecs);
}

std::expected<Json, ApiError> save_mcp_provider(const McpProvider& provider, bool enabled,
                                                const std::optional<KeptValues>& env) {
  Json body = provider.to_json();
  // Replaces the value that to_json wrote; ordered_json leaves an existing key in its place, so
  // the order of the body does not change.
  body["enabled"] = enabled;
  // Without env the key is left out altogether, whereas an empty map is sent as {}; the two are
  // different requests.
  if (env) body["env"] = kept_map(*env);
  return request_json("POST", "/v1/mcp/providers", body, kServiceTimeoutSecs);
}

std::expected<Json, ApiError> delete_mcp_provider(std::string_view id) {
  auto path = provider_path(id, "");
  if (!path) return std::unexpected(std::move(path.error()));
  return request_json("DELETE", *path, std::nullopt, kDefaultReadTimeoutSecs);
}

std::expected<Json, ApiError> set_mcp_provider_enabled(std::string_view id, bool enabled) {
  auto path = provider_path(id, "/enabled");
  if (!path) return std::unexpected(std::move(path.error()));
  // The inner pair begins with a string, so the library builds the object {"enabled":true} from it
  // and not an array.
  return request_json("PUT", *path, Json{{"enabled", enabled}}, kDefaultReadTimeoutSecs);
}

std::expected<ProviderTools, ApiError> list_provider_tools(std::string_view id) {
  auto path = provider_path(id, "/tools");
  if (!path) return std::unexpected(std::move(path.error()));
  return request_record<ProviderTools>("GET", *path, std::nullopt, kServiceTimeoutSecs);
}

std::expected<Json, ApiError> save_remote_mcp(const RemoteSave& service) {
  // The id travels in the body here, so it does not go through path_segment as the ids in paths
  // do.
  return request_json("POST", "/v1/mcp/remote", service.to_json(), kServiceTimeoutSecs);
}

std::expected<ProbeResult, ApiError> probe_remote_mcp(std::string_view url,
                                                      const TextMap& headers) {
  Json body = Json::object();
  body["url"] = url;
  // Sends plain values, not KeptValues: the body carries no service id under which the core could
  // look up a stored header.
  body["headers"] = text_map(headers);
  return request_record<ProbeResult>("POST", "/v1/mcp/remote/probe", body, kProbeTimeoutSecs);
}

std::expected<R, ApiError> start_remote_mcp_login(std::string_view id) {
  auto path = remote_path(id, "/login");
  if (!path) return std::unexpected(std::move(path.error()));
  return request_record<R>("POST", *path, std::nullopt, kDefaultReadTimeoutSecs);
}

std::expected<LoginStatus, ApiError> get_remote_mcp_login(std::string_view id) {
  // The same path as start_remote_mcp_login; the HTTP method alone separates reading the state
  // from starting a login.
  auto path = remote_path(id, "/login");
  if (!path) return std::unexpected(std::move(path.error()));
  return request_record<LoginStatus>("GET", *path, std::nullopt, kDefaultReadTimeoutSecs);
}

std::expected<Json, ApiError> logout_remote_mcp(std::string_view id) {
  auto path = remote_path(id, "/logout");
  if (!path) return std::unexpected(std::move(path.error()));
  return request_json("POST", *path, std::nullopt, kDefaultReadTimeoutSecs);
}

}  // namespace api
