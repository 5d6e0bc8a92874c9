#include "text/new_password.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

constexpr std::string_view kLength = "新密码需要 8～128 个字符";
constexpr std::string_view kMismatch = "两次输入的新密码不一致";
constexpr std::string_view kSame = "新密码不能与当前密码相同";

TEST(PasswordChange, RulesCountCharactersAndRunInOrder) {
  const std::string cjk8 = "一二三四五六七八";  // 24 bytes
  struct Case {
    const char* why;
    std::string current, password, confirmation;
    std::optional<std::string_view> problem;
  } cases[] = {
      {"7 characters", "old-password", "1234567", "1234567", kLength},
      {"8 characters", "old-password", "12345678", "12345678", std::nullopt},
      {"128 characters", "old-password", std::string(128, 'a'), std::string(128, 'a'),
       std::nullopt},
      {"129 characters", "old-password", std::string(129, 'a'), std::string(129, 'a'), kLength},
      {"8 CJK characters are 24 bytes", "old-password", cjk8, cjk8, std::nullopt},
      {"7 CJK characters are 21 bytes", "old-password", cjk8.substr(3), cjk8.substr(3), kLength},
      {"leading spaces count", "old-password", "  abcdef", "  abcdef", std::nullopt},
      {"nothing is trimmed from the confirmation", "old-password", "  abcdef", "abcdef", kMismatch},
      {"a short password equal to the current one", "short", "short", "short", kLength},
      {"a mismatch before sameness", "same-password", "same-password", "same-passwore", kMismatch},
      {"equal to the current one", "same-password", "same-password", "same-password", kSame},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::password_change_problem(c.current, c.password, c.confirmation), c.problem)
        << c.why;
  }
}

TEST(NewPassword, ResetChecksLengthThenConfirmation) {
  EXPECT_EQ(text::new_password_problem("1234567", "7654321"), kLength);
  EXPECT_EQ(text::new_password_problem("12345678", "12345679"), kMismatch);
  EXPECT_EQ(text::new_password_problem("12345678", "12345678"), std::nullopt);
}

}  // namespace
