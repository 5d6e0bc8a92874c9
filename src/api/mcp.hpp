#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "api/decode.hpp"
#include "api/error.hpp"
#include "api/json.hpp"

// The MCP services the core offers assistants: local commands it starts and remote addresses,
// with the OAuth login of a remote one. Header and variable values and client secrets only ever
// travel to the core; the records read back carry their names alone.
namespace api {

// Names to values, kept in ascending byte order of the names.
using TextMap = std::map<std::string, std::string>;
// Names to the values to store; none keeps the value the core holds under that name.
using KeptValues = std::map<std::string, std::optional<std::string>>;

// How far a remote service's login has come, as its `state` says.
enum class LoginState : std::uint8_t { Pending, Authorized, Failed, Other };

struct LoginStatus {
  std::string state;  // "pending", "authorized", "failed"
  std::optional<std::string> message;
  std::optional<std::string> auth_url;
  std::optional<std::int64_t> expires_at;
  bool has_refresh = false;

  static constexpr std::string_view kName = "LoginStatus";
  static constexpr auto fields() {
    return std::tuple{field("state", &LoginStatus::state), field("message", &LoginStatus::message),
                      field("auth_url", &LoginStatus::auth_url),
                      field("expires_at", &LoginStatus::expires_at),
                      field("has_refresh", &LoginStatus::has_refresh)};
  }
  Json to_json() const;
  LoginState login_state() const;
  bool operator==(const LoginStatus&) const = default;
};

struct RemoteInfo {
  std::string url;
  std::vector<std::string> headers;  // names only
  std::string auth;                  // "none" or "oauth"
  std::optional<std::string> oauth_client_id;
  std::optional<LoginStatus> login;

  static constexpr std::string_view kName = "RemoteInfo";
  static constexpr auto fields() {
    return std::tuple{field("url", &RemoteInfo::url), field("headers", &RemoteInfo::headers),
                      field("auth", &RemoteInfo::auth),
                      field("oauth_client_id", &RemoteInfo::oauth_client_id),
                      field("login", &RemoteInfo::login)};
  }
  Json to_json() const;
  // Signs in with OAuth rather than with request headers or not at all.
  bool uses_oauth() const;
  bool operator==(const RemoteInfo&) const = default;
};

struct McpProvider {
  std::string id;
  std::string name;
  std::string executable;
  std::vector<std::string> args;
  std::optional<std::string> cwd;
  std::optional<bool> enabled;  // none: the core did not say; counted as switched on
  std::vector<std::string> env_keys;
  std::optional<RemoteInfo> remote;  // none for a local command

  static constexpr std::string_view kName = "McpProvider";
  static constexpr auto fields() {
    return std::tuple{field("id", &McpProvider::id),
                      field("name", &McpProvider::name),
                      field("executable", &McpProvider::executable),
                      field("args", &McpProvider::args),
                      field("cwd", &McpProvider::cwd),
                      field("enabled", &McpProvider::enabled),
                      field("env_keys", &McpProvider::env_keys),
                      field("remote", &McpProvider::remote)};
  }
  // `remote` is left out for a local command; every other none is written as null.
  Json to_json() const;
  bool operator==(const McpProvider&) const = default;
};

// The reply that starts a login: where the user completes it.
struct R {
  std::string auth_url;

  static constexpr std::string_view kName = "R";
  static constexpr auto fields() { return std::tuple{required_field("auth_url", &R::auth_url)}; }
  bool operator==(const R&) const = default;
};

// What a probed address needs.
enum class ProbeKind : std::uint8_t { Open, OAuth, AuthRequired, Other };

struct ProbeResult {
  bool ok = false;
  std::string kind;  // "open", "oauth", "auth_required"
  std::string message;
  std::optional<std::string> warning;
  std::optional<std::string> server_name;

  static constexpr std::string_view kName = "ProbeResult";
  static constexpr auto fields() {
    return std::tuple{field("ok", &ProbeResult::ok), field("kind", &ProbeResult::kind),
                      field("message", &ProbeResult::message),
                      field("warning", &ProbeResult::warning),
                      field("server_name", &ProbeResult::server_name)};
  }
  ProbeKind probe_kind() const;
  bool operator==(const ProbeResult&) const = default;
};

struct ProviderTool {
  std::string name;
  std::optional<std::string> title;
  std::optional<std::string> description;

  static constexpr std::string_view kName = "ProviderTool";
  static constexpr auto fields() {
    return std::tuple{field("name", &ProviderTool::name), field("title", &ProviderTool::title),
                      field("description", &ProviderTool::description)};
  }
  bool operator==(const ProviderTool&) const = default;
};

struct ProviderTools {
  bool ok = false;
  std::uint64_t count = 0;
  std::vector<ProviderTool> tools;
  std::optional<std::string> error;
  bool login_required = false;

  static constexpr std::string_view kName = "ProviderTools";
  static constexpr auto fields() {
    return std::tuple{field("ok", &ProviderTools::ok), count_field("count", &ProviderTools::count),
                      field("tools", &ProviderTools::tools), field("error", &ProviderTools::error),
                      field("login_required", &ProviderTools::login_required)};
  }
  bool operator==(const ProviderTools&) const = default;
};

inline constexpr std::string_view kAuthOAuth = "oauth";
inline constexpr std::string_view kAuthNone = "none";

// A remote service as the UI saves it; only ever written.
struct RemoteSave {
  std::string id;
  std::string name;
  std::string url;
  std::optional<bool> enabled;
  KeptValues headers;
  std::string auth;  // "none" or "oauth"
  std::optional<std::string> oauth_client_id;
  std::optional<std::string> oauth_client_secret;

  Json to_json() const;
};

// GET /v1/mcp/providers: a JSON array of services.
std::expected<std::vector<McpProvider>, ApiError> list_mcp_providers();

// POST /v1/mcp/providers (90 s): the provider with `enabled` replaced by the argument, then
// `env` when given (a kept value as null).
std::expected<Json, ApiError> save_mcp_provider(const McpProvider& provider, bool enabled,
                                                const std::optional<KeptValues>& env);

// DELETE /v1/mcp/providers/{id}.
std::expected<Json, ApiError> delete_mcp_provider(std::string_view id);

// PUT /v1/mcp/providers/{id}/enabled {"enabled"}.
std::expected<Json, ApiError> set_mcp_provider_enabled(std::string_view id, bool enabled);

// GET /v1/mcp/providers/{id}/tools (90 s: the core may start the service first).
std::expected<ProviderTools, ApiError> list_provider_tools(std::string_view id);

// POST /v1/mcp/remote (90 s).
std::expected<Json, ApiError> save_remote_mcp(const RemoteSave& service);

// POST /v1/mcp/remote/probe {"url", "headers"} (45 s).
std::expected<ProbeResult, ApiError> probe_remote_mcp(std::string_view url, const TextMap& headers);

// POST /v1/mcp/remote/{id}/login: starts the login and gives its authorisation URL.
std::expected<R, ApiError> start_remote_mcp_login(std::string_view id);

// GET /v1/mcp/remote/{id}/login.
std::expected<LoginStatus, ApiError> get_remote_mcp_login(std::string_view id);

// POST /v1/mcp/remote/{id}/logout: ends a login, a pending one included.
std::expected<Json, ApiError> logout_remote_mcp(std::string_view id);

}  // namespace api
