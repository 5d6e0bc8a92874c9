/*
 * Checks a password in a fixed order and stops at the first failure, returning a view of a string
 * literal, which stays valid after the call.
 */
#include "text/new_password.hpp"

#include "base/unicode.hpp"

namespace text {
namespace {

constexpr std::size_t kMinChars = 8;
constexpr std::size_t kMaxChars = 128;

}  // namespace

std::optional<std::string_view> new_password_problem(std::string_view password,
                                                     std::string_view confirmation) {
  const std::size_t chars = char_count(password);
  if (chars < kMinChars || chars > kMaxChars) return "新密码需要 8～128 个字符";
  if (password != confirmation) return "两次输入的新密码不一致";
  return std::nullopt;
}

std::optional<std::string_view> password_change_problem(std::string_view current,
                                                        std::string_view password,
                                                        std::string_view confirmation) {
  // The comparison with the current password comes last, so a wrong length or a mismatched
  // confirmation is reported first, even when the new password equals the current one.
  if (auto problem = new_password_problem(password, confirmation)) return problem;
  if (password == current) return "新密码不能与当前密码相同";
  return std::nullopt;
}

}  // namespace text
