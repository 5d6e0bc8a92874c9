/*
 * Keeps one fixed table with the texts of the control levels and looks a level up by its number.
 */
#include "text/computer_level.hpp"

#include <algorithm>

namespace text {

const std::array<ComputerLevelTexts, 4>& computer_levels() {
  // The order must follow the enum values, because computer_level_texts uses the level as the
  // index.
  static const std::array<ComputerLevelTexts, 4> levels{{
      {ComputerControlLevel::Off, "关闭", "默认", "AI 助手看不到，也碰不到你的桌面。", std::nullopt,
       std::nullopt},
      {ComputerControlLevel::Observe, "观察", std::nullopt,
       "能看窗口列表、界面元素和窗口截图，不做操作。",
       "AI 助手将能看到这台电脑桌面上的窗口、界面元素和窗口截图。",
       "可以观察这台电脑的桌面：列窗口、读界面元素、截取窗口图像。"},
      {ComputerControlLevel::Operate, "操作", std::nullopt,
       "在观察之外，还能点按、打字、按键、切换窗口。",
       "AI 助手将能在你正在使用的桌面上点按、输入文字、按键、切换窗口。",
       "可以观察并操作桌面：点按、聚焦、输入文字、按键、激活窗口。"},
      {ComputerControlLevel::Full, "完全", std::nullopt,
       "在操作之外，还能启动程序、整屏截图、自由移动鼠标、读写剪贴板。",
       "AI 助手将能启动程序、截取整个屏幕、移动并点击鼠标、读写剪贴板。",
       "可以完整控制桌面：启动程序、整屏截图、鼠标点击、读写剪贴板。"},
  }};
  return levels;
}

const ComputerLevelTexts& computer_level_texts(std::int64_t level) {
  // Clamped before the cast, as a negative level would turn into a huge index: -1 gives Off and 7
  // gives Full.
  return computer_levels()[std::size_t(std::clamp<std::int64_t>(level, 0, 3))];
}

}  // namespace text
