#include "api/permissions.hpp"

#include <optional>
#include <string_view>
#include <tuple>

#include "api/decode.hpp"
#include "api/request.hpp"

namespace api {
namespace {

// A setter's reply may confirm the new value. A reply without it is no failure: the value sent
// stands until the next read. A confirming member of the wrong type is `decode`.
struct PolicyConfirmation {
  std::optional<bool> allow_commands;
  static constexpr std::string_view kName = "PolicyConfirmation";
  static constexpr auto fields() {
    return std::tuple{field("allow_commands", &PolicyConfirmation::allow_commands)};
  }
};

struct LevelConfirmation {
  std::optional<std::int64_t> level;
  static constexpr std::string_view kName = "LevelConfirmation";
  static constexpr auto fields() { return std::tuple{field("level", &LevelConfirmation::level)}; }
};

template <class T, class V>
std::expected<V, ApiError> confirmed_or_sent(const Json& reply, std::optional<V> T::*member,
                                             V sent) {
  if (!reply.is_object()) return sent;
  auto confirmed = decode_reply<T>(reply);
  if (!confirmed) return std::unexpected(std::move(confirmed.error()));
  return ((*confirmed).*member).value_or(sent);
}

}  // namespace

std::expected<bool, ApiError> get_policy() {
  auto reply = request_json("GET", "/v1/policy", std::nullopt, kDefaultReadTimeoutSecs);
  if (!reply) return std::unexpected(std::move(reply.error()));
  if (reply->is_object()) {
    const auto found = reply->find("allow_commands");
    if (found != reply->end() && found->is_boolean()) return found->get<bool>();
  }
  return true;
}

std::expected<bool, ApiError> set_policy(bool allow) {
  auto reply =
      request_json("PUT", "/v1/policy", Json{{"allow_commands", allow}}, kDefaultReadTimeoutSecs);
  if (!reply) return std::unexpected(std::move(reply.error()));
  return confirmed_or_sent(*reply, &PolicyConfirmation::allow_commands, allow);
}

std::expected<std::int64_t, ApiError> get_computer_level() {
  auto reply = request_json("GET", "/v1/computer", std::nullopt, kDefaultReadTimeoutSecs);
  if (!reply) return std::unexpected(std::move(reply.error()));
  if (!reply->is_object()) return 0;
  auto level = decode<LevelConfirmation>(*reply);
  return level ? level->level.value_or(0) : 0;
}

std::expected<std::int64_t, ApiError> set_computer_level(std::int64_t level) {
  auto reply = request_json("PUT", "/v1/computer", Json{{"level", level}}, kDefaultReadTimeoutSecs);
  if (!reply) return std::unexpected(std::move(reply.error()));
  return confirmed_or_sent(*reply, &LevelConfirmation::level, level);
}

}  // namespace api
