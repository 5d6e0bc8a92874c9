/*
 * Decides from the stored mode whether a sign-up may go ahead, and strikes out invitation codes.
 * registration_refusal only reads, so a code stays listed until use_invite_code removes it, which
 * the verify route does after the mailed code matched.
 */
#include "registration_policy.hpp"

#include <algorithm>

namespace devcore {
namespace {

bool listed(const Json& section, const char* key, const std::string& value) {
  const auto found = section.find(key);
  if (found == section.end() || !found->is_array()) return false;
  return std::ranges::any_of(*found, [&](const Json& entry) {
    // Exact comparison: case and spaces count, and entries that are no strings are skipped.
    return entry.is_string() && entry.get<std::string>() == value;
  });
}

}  // namespace

std::string registration_mode(const Json& document) {
  const auto& config = DevState::section(document, "public_config");
  const auto found = config.find("registration_mode");
  return found != config.end() && found->is_string() ? found->get<std::string>() : "open";
}

std::optional<Reply> registration_refusal(const Json& document, const std::string& email,
                                          const std::optional<std::string>& invite_code) {
  const auto mode = registration_mode(document);
  const auto& private_section = DevState::section(document, "registration");
  if (mode == "closed") {
    return Reply::error(403, "registration_closed", "注册暂时关闭，已有账号可以正常登录。");
  }
  if (mode == "invite") {
    // A blank code gets its own reply, apart from one that is not listed.
    if (!invite_code || invite_code->empty()) {
      return Reply::error(400, "invite_required", "请填写邀请码。");
    }
    if (!listed(private_section, "invite_codes", *invite_code)) {
      return Reply::error(400, "invalid_invite", "邀请码无效或已被使用，请检查后重试。");
    }
  }
  if (mode == "allowlist" && !listed(private_section, "allowlist", email)) {
    return Reply::error(403, "not_allowlisted", "这个邮箱不在受邀名单中，请联系管理员。");
  }
  return std::nullopt;
}

void use_invite_code(Json& document, const std::string& code) {
  auto& codes = DevState::section(document, "registration")["invite_codes"];
  if (!codes.is_array()) return;
  // Only the first match goes, so a code listed twice is still listed once afterwards.
  const auto found = std::ranges::find(codes, Json(code));
  if (found != codes.end()) codes.erase(found);
}

}  // namespace devcore
