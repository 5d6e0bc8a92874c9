/*
 * Checks the window size and position for a given display, the match of the onboarding-preview
 * argument, and the texts written and shown after a crash. The tests pass literal inputs to free
 * functions and compare the results, so they build no window or store and share no state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/shell/crash_hook.hpp"
#include "ui/shell/preview_mode.hpp"
#include "ui/shell/window_geometry.hpp"

namespace {

using halvane::ui::shell::crash_alert_text;
using halvane::ui::shell::crash_log_line;
using halvane::ui::shell::CrashSite;
using halvane::ui::shell::has_preview_argument;
using halvane::ui::shell::window_bounds;
using halvane::ui::shell::window_size;

// The table fits display width minus 80 held to 720..1120, and height minus 130 held to 520..760:
// 1024x768 gives 944x638, while 800x600 gives 720 and 470, raised to 520.
TEST(WindowGeometry, SizeFollowsTheDisplayWithinBounds) {
  const struct {
    QSize display, window;
  } cases[] = {
      {{1440, 900}, {1120, 760}},
      {{1280, 800}, {1120, 670}},
      {{1024, 768}, {944, 638}},
      {{800, 600}, {720, 520}},
      {{640, 480}, {720, 520}},
      {{3840, 2160}, {1120, 760}},
      // Only one side at its bound.
      {{790, 2000}, {720, 760}},
  };
  for (const auto& c : cases) EXPECT_EQ(window_size(c.display), c.window) << c.display.width();
  EXPECT_EQ(window_size(std::nullopt), QSize(1120, 760));
}

TEST(WindowGeometry, CentredOnThePrimaryDisplay) {
  // Half of what is left on each side: (1440 - 1120) / 2 = 160 and (900 - 760) / 2 = 70.
  EXPECT_EQ(window_bounds(QRect(0, 0, 1440, 900)), QRect(160, 70, 1120, 760));
  // A primary display that does not start at the origin.
  EXPECT_EQ(window_bounds(QRect(1920, 0, 1280, 800)), QRect(1920 + 80, 65, 1120, 670));
  // With no display there is nothing to centre on, so the test pins the size and leaves the
  // position open.
  EXPECT_EQ(window_bounds(std::nullopt).size(), QSize(1120, 760));
}

TEST(PreviewArgument, OnlyTheWholeArgumentCounts) {
  using Args = std::vector<std::string>;
  EXPECT_TRUE(has_preview_argument(Args{"halvane", "--ui", "--preview-onboarding"}));
  EXPECT_TRUE(has_preview_argument(Args{"halvane", "--preview-onboarding", "--ui"}));
  for (const char* near_miss :
       {"--preview-onboarding=1", "--preview-onboardin", "--preview-onboarding2",
        " --preview-onboarding", "--PREVIEW-ONBOARDING"}) {
    EXPECT_FALSE(has_preview_argument(Args{"halvane", "--ui", near_miss})) << near_miss;
  }
}

TEST(CrashHook, LogLineAndDialogText) {
  EXPECT_EQ(crash_log_line("boom", CrashSite{"src/ui/x.cpp", 12}),
            "界面进程崩溃:boom (src/ui/x.cpp:12)");
  EXPECT_EQ(crash_log_line("未知错误", std::nullopt), "界面进程崩溃:未知错误");
  EXPECT_EQ(crash_alert_text("boom"),
            "Halvane 的窗口意外关闭了。\n\n远程访问不受影响，可以从菜单栏图标重新打开窗口。");
  // A message naming DirectX must bring in the sentence about the display component.
  EXPECT_NE(crash_alert_text("DirectX device lost").find("显示组件没能启动"), std::string::npos);
}

}  // namespace
