#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "api/decode.hpp"
#include "api/error.hpp"
#include "api/json.hpp"

namespace api {

// Progress of binding this computer to its registration. `state` is one of "checking",
// "retrying", "failed", "not_bound", "quota_full" (others are carried unchanged); with
// "quota_full", `kind` says which limit: "slots" or "allowance".
struct BindStatus {
  std::string state;
  std::uint32_t attempt = 0;
  std::uint32_t max_attempts = 0;
  std::optional<std::uint64_t> next_retry_in_secs;
  std::optional<std::string> message;
  std::optional<std::string> kind;

  static constexpr std::string_view kName = "BindStatus";
  static constexpr auto fields() {
    return std::tuple{field("state", &BindStatus::state),
                      field("attempt", &BindStatus::attempt),
                      field("max_attempts", &BindStatus::max_attempts),
                      field("next_retry_in_secs", &BindStatus::next_retry_in_secs),
                      field("message", &BindStatus::message),
                      field("kind", &BindStatus::kind)};
  }
  bool operator==(const BindStatus&) const = default;
};

// The latest notice for the user; `kind` ("address_changed", "re_registered",
// "credentials_refreshed") is also the key by which it is acknowledged, `at` is Unix seconds.
struct Notice {
  std::uint64_t seq = 0;
  std::string kind;
  std::string text;
  std::uint64_t at = 0;

  static constexpr std::string_view kName = "Notice";
  static constexpr auto fields() {
    return std::tuple{field("seq", &Notice::seq), field("kind", &Notice::kind),
                      field("text", &Notice::text), field("at", &Notice::at)};
  }
  bool operator==(const Notice&) const = default;
};

// Why the tunnel last stopped: reason "revoked" means this computer has to be connected again,
// unless the cause is "token_reissued".
struct TunnelStop {
  std::string reason;
  std::optional<std::string> cause;
  std::string message;
  std::uint64_t at = 0;

  static constexpr std::string_view kName = "TunnelStop";
  static constexpr auto fields() {
    return std::tuple{field("reason", &TunnelStop::reason), field("cause", &TunnelStop::cause),
                      field("message", &TunnelStop::message), field("at", &TunnelStop::at)};
  }
  bool operator==(const TunnelStop&) const = default;
};

struct Identity {
  std::string state;
  std::optional<std::string> outcome;

  static constexpr std::string_view kName = "Identity";
  static constexpr auto fields() {
    return std::tuple{field("state", &Identity::state), field("outcome", &Identity::outcome)};
  }
  bool operator==(const Identity&) const = default;
};

// The core's overall state. `runtime`: "uninitialized", "preparing", "ready", "failed";
// `tunnel`: "online", "connecting", "stopped", "paused"; `server_state` and `runner_state`:
// "starting", "running", "stopped", "backoff". Other values are carried unchanged.
struct Status {
  std::string runtime;
  std::string tunnel;
  std::optional<std::string> last_message;
  bool logged_in = false;
  // Changes whenever the signed-in account changes, so data of the old account can be dropped.
  std::uint64_t auth_revision = 0;
  std::optional<std::string> auth_message;
  bool device_registered = false;
  std::string server_state;
  std::string runner_state;
  BindStatus bind;
  std::optional<Notice> notice;
  std::optional<TunnelStop> tunnel_stop;
  Identity identity;

  static constexpr std::string_view kName = "Status";
  static constexpr auto fields() {
    return std::tuple{field("runtime", &Status::runtime),
                      field("tunnel", &Status::tunnel),
                      field("last_message", &Status::last_message),
                      field("logged_in", &Status::logged_in),
                      field("auth_revision", &Status::auth_revision),
                      field("auth_message", &Status::auth_message),
                      field("device_registered", &Status::device_registered),
                      field("server_state", &Status::server_state),
                      field("runner_state", &Status::runner_state),
                      field("bind", &Status::bind),
                      field("notice", &Status::notice),
                      field("tunnel_stop", &Status::tunnel_stop),
                      field("identity", &Status::identity)};
  }
  bool operator==(const Status&) const = default;
};

// GET /v1/status (read time-out 10 s): a fresh snapshot each time.
std::expected<Status, ApiError> get_status();

// POST /v1/notice/ack with {"kind": kind}; callers use only success or failure.
std::expected<Json, ApiError> ack_notice(std::string_view kind);

// What views and the host ask of the status words. The record keeps the raw text, so a word this
// build does not know is carried unchanged and reads as `Other`.
enum class Runtime : std::uint8_t { Preparing, Ready, Failed, Other };
enum class Tunnel : std::uint8_t { Online, Connecting, Stopped, Paused, Other };
enum class BindState : std::uint8_t { Checking, Retrying, Failed, NotBound, QuotaFull, Other };
enum class NoticeKind : std::uint8_t { AddressChanged, ReRegistered, CredentialsRefreshed, Other };
// Also the key by which the view acknowledges the address notice.
inline constexpr std::string_view kAddressChangedNotice = "address_changed";

Runtime runtime_of(const Status& status);
Tunnel tunnel_of(const Status& status);
bool tunnel_paused(const Status& status);
BindState bind_state_of(const BindStatus& bind);
// Checking or retrying: the core is still binding this computer.
bool binding_in_progress(const BindStatus& bind);
// The limit that ran out is the account's allowance of changes, not its device slots.
bool allowance_exhausted(const BindStatus& bind);
// Revoked, and not merely because the token was reissued: this computer must connect again.
bool revoked_for_good(const TunnelStop& stop);
NoticeKind notice_kind_of(const Notice& notice);
// A notice about this computer's identity or address, which the settings device tab shows until
// it is acknowledged.
bool is_device_notice(const Notice& notice);

}  // namespace api
