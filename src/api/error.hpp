#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace api {

// User-facing texts of the failures that arise on this side of the local API.
inline constexpr std::string_view kMessageNotReady = "Halvane 后台服务还没准备好，请稍候。";
inline constexpr std::string_view kMessageUnreachable = "连不上 Halvane 后台服务，请稍后重试。";
inline constexpr std::string_view kMessageIo = "与后台服务通信失败，请稍后重试。";
inline constexpr std::string_view kMessageUnrecognised = "后台服务返回的内容无法识别，请稍后重试。";
// Stands in for the core's message when its error reply names none.
inline constexpr std::string_view kMessageNoDetail = "操作没有成功，请稍后再试。";

// Codes the client produces itself; any other code is the core's own, passed through.
inline constexpr std::string_view kCodeCoreUnavailable = "core_unavailable";
inline constexpr std::string_view kCodeIo = "io";
inline constexpr std::string_view kCodeDecode = "decode";
inline constexpr std::string_view kCodeError = "error";
// An operation on an item was asked without the item's id; nothing is sent.
inline constexpr std::string_view kCodeInvalidId = "invalid_id";
inline constexpr std::string_view kMessageInvalidId = "没有指定要操作的项目，请刷新后重试。";
// Codes of the core that the client reacts to (both with status 401).
inline constexpr std::string_view kCodeLocalTokenInvalid = "local_token_invalid";
inline constexpr std::string_view kCodeSessionInvalid = "session_invalid";

// The failure of every local-API operation. `message` is already the sentence shown to the user;
// `status` is 0 when no usable reply arrived.
struct ApiError {
  std::string code;
  std::string message;
  std::uint16_t status = 0;

  static ApiError make(std::string_view code, std::string_view message) {
    return ApiError{std::string(code), std::string(message), 0};
  }

  bool operator==(const ApiError&) const = default;
};

}  // namespace api
