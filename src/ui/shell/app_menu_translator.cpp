#include "ui/shell/app_menu_translator.hpp"

#include <string_view>

namespace halvane::ui::shell {
namespace {

struct MenuText {
  std::string_view source;
  const char* text;
};

constexpr MenuText kMenuTexts[] = {
    {"About %1", "关于 %1"},
    {"Preferences...", "设置…"},
    {"Services", "服务"},
    {"Hide %1", "隐藏 %1"},
    {"Hide Others", "隐藏其他"},
    {"Show All", "全部显示"},
    // Only the window's process ends, so the item names it rather than the application. Qt still
    // fills in the name and warns that the text has no place for it.
    {"Quit %1", "退出界面"},
};

bool is_menu_context(std::string_view context) {
  return context == "MAC_APPLICATION_MENU" || context == "QMenuBar";
}

}  // namespace

QString AppMenuTranslator::translate(const char* context, const char* source_text, const char*,
                                     int) const {
  if (context == nullptr || source_text == nullptr || !is_menu_context(context)) return {};
  for (const MenuText& entry : kMenuTexts) {
    if (entry.source == source_text) return QString::fromUtf8(entry.text);
  }
  return {};
}

}  // namespace halvane::ui::shell
