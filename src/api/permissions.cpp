#include "api/permissions.hpp"

#include <string_view>
#include <tuple>

#include "api/decode.hpp"
#include "api/request.hpp"

namespace api {
namespace {

// What a setter's reply must hold to confirm the new value.
struct PolicyConfirmation {
  bool allow_commands = false;
  static constexpr std::string_view kName = "PolicyConfirmation";
  static constexpr auto fields() {
    return std::tuple{required_field("allow_commands", &PolicyConfirmation::allow_commands)};
  }
};

struct LevelConfirmation {
  std::int64_t level = 0;
  static constexpr std::string_view kName = "LevelConfirmation";
  static constexpr auto fields() {
    return std::tuple{required_field("level", &LevelConfirmation::level)};
  }
};

template <class T>
std::expected<T, ApiError> confirmation(const Json& reply) {
  if (!reply.is_object()) {
    return std::unexpected(
        decode_failure(decode_detail::invalid_type(reply, "struct " + std::string(T::kName))));
  }
  return decode_reply<T>(reply);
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
  auto confirmed = confirmation<PolicyConfirmation>(*reply);
  if (!confirmed) return std::unexpected(std::move(confirmed.error()));
  return confirmed->allow_commands;
}

std::expected<std::int64_t, ApiError> get_computer_level() {
  auto reply = request_json("GET", "/v1/computer", std::nullopt, kDefaultReadTimeoutSecs);
  if (!reply) return std::unexpected(std::move(reply.error()));
  if (!reply->is_object()) return 0;
  auto level = decode<LevelConfirmation>(*reply);
  return level ? level->level : 0;
}

std::expected<std::int64_t, ApiError> set_computer_level(std::int64_t level) {
  auto reply = request_json("PUT", "/v1/computer", Json{{"level", level}}, kDefaultReadTimeoutSecs);
  if (!reply) return std::unexpected(std::move(reply.error()));
  auto confirmed = confirmation<LevelConfirmation>(*reply);
  if (!confirmed) return std::unexpected(std::move(confirmed.error()));
  return confirmed->level;
}

}  // namespace api
