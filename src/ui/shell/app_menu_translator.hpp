#pragma once

#include <QTranslator>

namespace halvane::ui::shell {

// The texts of the macOS application menu's own items. Qt takes the about, settings and quit
// actions into that menu and names them, and the services, hide and show items it adds there, by
// English source texts it translates in the contexts "MAC_APPLICATION_MENU" and "QMenuBar",
// filling in the application's name for "%1". Every other text is left to other translators.
class AppMenuTranslator final : public QTranslator {
 public:
  using QTranslator::QTranslator;

  QString translate(const char* context, const char* source_text, const char* disambiguation,
                    int n) const override;
};

}  // namespace halvane::ui::shell
