/*
 * Reads and writes the command policy and the computer level. The four calls share one pattern: a
 * failed request passes its error on, and a successful one goes through a tolerant reader whose
 * empty result is replaced by a fallback. Reads fall back to a fixed value, writes to the value
 * just sent.
 */
#include "api/permissions.hpp"

#include <optional>
#include <string_view>

#include "api/decode.hpp"
#include "api/request.hpp"

namespace api {
namespace {

// The reply's `allow_commands` when it is a JSON bool.
std::optional<bool> allow_commands_in(const Json& reply) {
  if (!reply.is_object()) return std::nullopt;
  const auto found = reply.find("allow_commands");
  // Other types are not converted: 0 or the string "false" counts as missing, which get_policy
  // then reads as allowed.
  if (found == reply.end() || !found->is_boolean()) return std::nullopt;
  return found->get<bool>();
}

// The reply's `level` when it is a JSON integer that fits a signed 64-bit value.
std::optional<std::int64_t> level_in(const Json& reply) {
  if (!reply.is_object()) return std::nullopt;
  const auto found = reply.find("level");
  if (found == reply.end()) return std::nullopt;
  auto level = decode<std::int64_t>(*found);
  if (!level) return std::nullopt;
  return *level;
}

}  // namespace

std::expected<bool, ApiError> get_policy() {
  auto reply = request_json("GET", "/v1/policy", std::nullopt, kDefaultReadTimeoutSecs);
  if (!reply) return std::unexpected(std::move(reply.error()));
  return allow_commands_in(*reply).value_or(true);
}

std::expected<bool, ApiError> set_policy(bool allow) {
  auto reply =
      request_json("PUT", "/v1/policy", Json{{"allow_commands", allow}}, kDefaultReadTimeoutSecs);
  if (!reply) return std::unexpected(std::move(reply.error()));
  // The request has succeeded by now, so a reply without the bool is taken as acceptance of the
  // requested value.
  return allow_commands_in(*reply).value_or(allow);
}

std::expected<std::int64_t, ApiError> get_computer_level() {
  auto reply = request_json("GET", "/v1/computer", std::nullopt, kDefaultReadTimeoutSecs);
  if (!reply) return std::unexpected(std::move(reply.error()));
  // An unreadable level becomes 0, the lowest one, whereas a missing policy counts as allowed.
  return level_in(*reply).value_or(0);
}

std::expected<std::int64_t, ApiError> set_computer_level(std::int64_t level) {
  auto reply = request_json("PUT", "/v1/computer", Json{{"level", level}}, kDefaultReadTimeoutSecs);
  if (!reply) return std::unexpected(std::move(reply.error()));
  return level_in(*reply).value_or(level);
}

}  // namespace api
