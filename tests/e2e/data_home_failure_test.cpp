#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

#include "host_session.hpp"

namespace e2e {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view kDialog =
    "Halvane 的数据位置无法准备,启动已停止。请完全退出 Halvane 后重新打开;若再次出现,请重启电脑后"
    "再试。";

std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

// A data home that cannot be prepared stops either role before it starts: the reason on standard
// error, the dialog, status 78, and nothing of the role.
TEST_F(HostSession, UnpreparableDataHomeStopsWithTheDialogAnd78) {
  const fs::path shared = home_.path() / "shared";
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all);
  struct Case {
    std::string name;
    std::optional<std::string> home;         // nothing: unset
    std::optional<std::string> ostrel_home;  // nothing: unset
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"relative HOME", "relative/home", std::nullopt, {}},
      {"relative HOME, window role", "relative/home", std::nullopt, {"--ui"}},
      {"data home writable by others", home_.path().string(), (shared / "data").string(), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto calls_before = stand_ins_->args_of("osascript").size();
    sys::SpawnOptions options;
    options.program = fs::path(HALVANE_BIN_DIR) / "halvane";
    options.args = c.args;
    options.env = {
        {"HOME", c.home}, {"OSTREL_HOME", c.ostrel_home}, {"QT_QPA_PLATFORM", "offscreen"}};
    options.out = sys::Stdio::null;
    options.err = sys::Stdio::pipe;
    auto child = sys::spawn(options);
    ASSERT_TRUE(child.has_value());
    const std::string err = read_all(child->stderr_fd());
    const auto status = wait_for_exit(*child, 30s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->code, 78);
    // The reason with its kind and stage and the exit status, on a line of its own (the stand-in
    // dialog tool writes to the same stream).
    static const std::regex kReason(
        R"((^|\n)数据目录启动协调失败\([A-Za-z]+ S[0-7],退出码 78\)[^\n]*\n)");
    EXPECT_TRUE(std::regex_search(err, kReason)) << err;
    EXPECT_EQ(err.find("数据位置尚未准备"), std::string::npos) << "the guard's sentence instead of "
                                                                  "the reason: "
                                                               << err;
    const auto dialogs = stand_ins_->args_of("osascript");
    ASSERT_EQ(dialogs.size(), calls_before + 1) << err;
    EXPECT_EQ(dialogs.back().back(), kDialog);
    EXPECT_EQ(dialogs.back()[dialogs.back().size() - 2], "Halvane");
  }
}

}  // namespace
}  // namespace e2e
