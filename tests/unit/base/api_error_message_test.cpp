/*
 * Pins the exact sentences text::api_error_message gives for an HTTP status, an error code and the
 * service's own message. Tables of rows go through one helper: first codes with a sentence of
 * their own, then the sentence chosen by status, then the rule deciding whether the service's
 * message may be shown. The last test covers text::number_after_phrase by itself. Expected texts
 * are whole strings, so a change of wording has to be made here too.
 */
#include "base/api_error_message.hpp"

#include <gtest/gtest.h>

namespace {

constexpr std::string_view kExpired = "登录已过期，请重新登录。";
constexpr std::string_view kIncomplete = "这台电脑的信息读取不完整。请重新打开 Halvane 后再试。";
constexpr std::string_view kAddress =
    "MCP 地址不一致。请在「设置 › 设备」点「重置 MCP 地址」获取新地址。";

struct Case {
  std::uint16_t status;
  std::string_view code, message, shown;
};

// A wrong row does not stop the loop, and the streamed status, code and message identify it, since
// every row fails on the same source line.
void expect_messages(std::initializer_list<Case> cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(text::api_error_message(c.status, c.code, c.message), c.shown)
        << c.status << " " << c.code << " «" << c.message << "»";
  }
}

TEST(ApiErrorMessage, KnownCodesGetFixedSentences) {
  // Status and message can matter beside the code: "unauthorized" reads differently at 401 and
  // 403, and a full stop after 账号不存在 is enough to have the message shown. The limit rows copy a
  // count when one is found; 4294967296 does not fit in 32 bits, so that row gets the sentence
  // without a number.
  expect_messages({
      {401, "unauthorized", "令牌已过期", kExpired},
      {401, "unauthorized", " 账号不存在 ", kExpired},
      // Not an exact match any more: the message itself is safe and shown.
      {401, "unauthorized", "账号不存在。", "账号不存在。"},
      {403, "unauthorized", "denied", "没有权限进行这个操作。"},
      {401, "session_invalid", "密码已修改，请重新登录", "密码已修改。请使用新密码重新登录。"},
      {401, "session_invalid", "", kExpired},
      {403, "account_banned", "", "账号已被停用。请联系管理员。"},
      {409, "device_not_bound", "x", "这台电脑还没有登记到账号。"},
      {401, "device_token_invalid", "", "这台电脑的连接已失效，正在自动重新连接…"},
      {409, "device_conflict", "冲突", "操作冲突，请再试一次。"},
      {400, "invalid_request", "", kIncomplete},
      {400, "invalid_device_id", "", kIncomplete},
      {400, "invalid_machine_id", "", kIncomplete},
      {400, "invalid_fingerprint", "", kIncomplete},
      {400, "invalid_address", "", kAddress},
      {400, "address_mismatch", "", kAddress},
      {403, "not_allowlisted", "", "目前仅限受邀的邮箱注册。请联系管理员。"},
      {200, "gateway_http_error", "", "服务暂时不可用，请稍后再试。"},
      {409, "device_limit_reached", "已达到设备上限（共 3 台）",
       "设备数量已满（3 台）。请先删除一台不用的设备。"},
      {409, "device_limit_reached", "设备已满，共 3 台", "设备数量已满。请先删除一台不用的设备。"},
      {409, "device_limit_reached", "已达到上限", "设备数量已满。请先删除一台不用的设备。"},
      {409, "rebind_limit_reached", "30 天内最多更换 2 台电脑",
       "30 天内最多更换 2 台电脑，请过些天再试。"},
      {409, "rebind_limit_reached", "最多更换 4294967296 台",
       "30 天内更换电脑的次数已用完，请过些天再试。"},
      // Codes are compared exactly.
      {500, "Account_Banned", "", "服务暂时不可用，请稍后再试。"},
  });
}

// "bad" holds no Chinese text, so it is never shown and the status picks the sentence. 599 still
// counts as a server failure, while 600 and 0 get the general sentence.
TEST(ApiErrorMessage, UnsafeMessagesFallBackToTheStatusSentence) {
  expect_messages({
      {401, "other", "bad", kExpired},
      {403, "other", "bad", "没有权限进行这个操作。"},
      {404, "other", "bad", "没有找到对应的内容。"},
      {409, "other", "bad", "操作冲突，请刷新后重试。"},
      {429, "other", "bad", "操作太频繁，请稍后再试。"},
      {500, "other", "bad", "服务暂时不可用，请稍后再试。"},
      {599, "http_599", "bad", "服务暂时不可用，请稍后再试。"},
      {400, "other", "bad", "操作没有成功，请稍后再试。"},
      {600, "other", "bad", "操作没有成功，请稍后再试。"},
      {0, "other", "", "操作没有成功，请稍后再试。"},
  });
}

// Each step of the rule with a message it lets through and one it stops.
TEST(ApiErrorMessage, SafetyRuleStepByStep) {
  constexpr std::string_view kFallback = "操作没有成功，请稍后再试。";
  // Status 400 and code "x" stay fixed, so the message alone decides. Many pairs differ by one
  // detail, such as port 17618 against 17619. Project_Id passes where project_id is stopped:
  // unlike the jargon check, the identifier check depends on letter case.
  expect_messages({
      // 1. Chinese text is required.
      {400, "x", "  项目名称已被使用\u3000", "项目名称已被使用"},
      {400, "x", "Project name already taken", kFallback},
      // 2. Allowed phrases are removed before the jargon checks.
      {400, "x", "GitHub 令牌无效", "GitHub 令牌无效"},
      {400, "x", "令牌无效", kFallback},
      {400, "x", "请检查 .agents 文件夹", "请检查 .agents 文件夹"},
      {400, "x", "请检查 agents 文件夹", kFallback},
      {400, "x", "请在 http://127.0.0.1:17618/callback 完成登录",
       "请在 http://127.0.0.1:17618/callback 完成登录"},
      // 3. No other address.
      {400, "x", "请在 http://127.0.0.1:17619/callback 完成登录", kFallback},
      {400, "x", "请打开 ftp://files.example 下载", kFallback},
      // 4. No brackets or braces.
      {400, "x", "参数 [名称] 不对", kFallback},
      {400, "x", "配置 {名称} 不对", kFallback},
      // 5. No jargon, whatever its letter case.
      {400, "x", "Runner 没有响应", kFallback},
      {400, "x", "设备 ID 不对", kFallback},
      {400, "x", "隧道已断开", kFallback},
      // 6. No snake_case identifier outside a path.
      {400, "x", "缺少字段 project_id", kFallback},
      {400, "x", "版本 v1_2 不对", kFallback},
      {400, "x", "文件 /tmp/my_file 不存在", "文件 /tmp/my_file 不存在"},
      {400, "x", "文件夹 C:\\my_dir\\x 不存在", "文件夹 C:\\my_dir\\x 不存在"},
      {400, "x", "字段 Project_Id 缺失", "字段 Project_Id 缺失"},
  });
}

// In "12 台，上限 0007 台" the 12 stands before the phrase and is skipped, and 0007 reads as 7. One
// past the 32-bit maximum gives no number instead of wrapping round to 0.
TEST(NumberAfterPhrase, FirstDigitRunAfterTheFirstOccurrence) {
  struct NumberCase {
    std::string_view text, phrase;
    std::optional<std::uint32_t> number;
  } cases[] = {
      {"上限：共 3 台，另有 5 台", "上限", 3},  {"12 台，上限 0007 台", "上限", 7},
      {"上限 4294967295", "上限", 4294967295u}, {"上限 4294967296", "上限", std::nullopt},
      {"上限未知", "上限", std::nullopt},       {"共 3 台", "上限", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(text::number_after_phrase(c.text, c.phrase), c.number);
}

}  // namespace
