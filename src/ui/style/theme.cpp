#include "ui/style/theme.hpp"

#include <QGuiApplication>
#include <QPalette>
#include <QWidget>
#include <map>

#include "ui/style/font.hpp"

namespace style {
namespace {

bool& themed_once() {
  static bool marker = false;
  return marker;
}

std::map<QString, std::function<QString(const Pal&)>>& extra_rules() {
  static std::map<QString, std::function<QString(const Pal&)>> rules;
  return rules;
}

QPalette widget_palette(const Pal& p) {
  QPalette q;
  const QColor panel = to_qcolor(p[Role::panel]);
  const QColor text = to_qcolor(p[Role::text]);
  for (auto role : {QPalette::Window, QPalette::Base, QPalette::ToolTipBase, QPalette::Button}) {
    q.setColor(role, panel);
  }
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                    QPalette::ToolTipText, QPalette::HighlightedText, QPalette::BrightText}) {
    q.setColor(role, text);
  }
  q.setColor(QPalette::PlaceholderText, to_qcolor(p[Role::text_faint]));
  q.setColor(QPalette::Highlight, to_qcolor(fade(p[Role::accent], 0.35f)));
  q.setColor(QPalette::Link, to_qcolor(p[Role::accent]));
  q.setColor(QPalette::AlternateBase, to_qcolor(p[Role::raised]));
  return q;
}

// Text colours come from rules, never from inherited palettes alone: a widget polished before it
// joined the window keeps the palette it had then. Every widget gets the text role; a label that
// names another role gets that one.
QString ink_rules(const Pal& p) {
  const QString selection = QStringLiteral("selection-background-color: %1; selection-color: %2;")
                                .arg(css(fade(p[Role::accent], 0.35f)), css(p[Role::text]));
  QString out = QStringLiteral("QWidget { color: %1; %2 }\n").arg(css(p[Role::text]), selection);
  for (std::size_t i = 0; i < kRoleCount; ++i) {
    const auto role = static_cast<Role>(i);
    out += QStringLiteral("QLabel[ink=\"%1\"] { color: %2; %3 }\n")
               .arg(QString::fromLatin1(role_name(role).data(), qsizetype(role_name(role).size())),
                    css(p[role]), selection);
  }
  return out;
}

// A style sheet takes over font inheritance: a widget it styles starts from the application's
// font, not its parent's, and gets the font it had when first styled back whenever it is styled
// again (a theme switch, a change of ink). So the UI font is the application's, and a text's own
// size, weight and face are set on the text itself.
void use_ui_font() {
  const QFont font = font_of({});
  if (QGuiApplication::font() != font) QGuiApplication::setFont(font);
}

}  // namespace

ThemeMode theme_mode_from_text(std::string_view text) {
  if (text == "dark") return ThemeMode::Dark;
  if (text == "light") return ThemeMode::Light;
  return ThemeMode::System;
}

std::string_view theme_mode_text(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::Dark:
      return "dark";
    case ThemeMode::Light:
      return "light";
    case ThemeMode::System:
      break;
  }
  return "system";
}

bool wanted_dark(ThemeMode mode, bool system_dark) {
  switch (mode) {
    case ThemeMode::Dark:
      return true;
    case ThemeMode::Light:
      return false;
    case ThemeMode::System:
      return system_dark;
  }
  return system_dark;
}

bool system_is_dark() {
  return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool apply_appearance(QWidget* window, ThemeMode mode) {
  // The native window appearance (light, dark, following the system) is a macOS facility; the
  // palette below is what every platform draws with.
  const bool dark = wanted_dark(mode, system_is_dark());
  if (themed_once() && dark == pal().is_dark) return false;
  const Pal next = dark ? Pal::dark() : Pal::light();
  install_pal(next);
  apply_theme_tokens(window, next);
  themed_once() = true;
  return true;
}

void apply_theme_tokens(QWidget* window, const Pal& p) {
  use_ui_font();
  window->setPalette(widget_palette(p));
  window->setStyleSheet(style_sheet(p));
  window->update();
}

QString css(const Hsla& c) {
  const QColor q = to_qcolor(c);
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(q.red())
      .arg(q.green())
      .arg(q.blue())
      .arg(q.alpha());
}

QString style_sheet(const Pal& p) {
  const QString panel = css(p[Role::panel]), text = css(p[Role::text]),
                strong = css(p[Role::border_strong]), accent = css(p[Role::accent]),
                selection = css(fade(p[Role::accent], 0.35f)), hover = css(p[Role::hover]);
  QString out = ink_rules(p);
  out += QStringLiteral(
             "QLineEdit, QPlainTextEdit, QTextEdit { background: %3; color: %2; border: 1px solid "
             "%4; border-radius: 9px; padding: 5px 9px; selection-background-color: %1; "
             "selection-color: %2; }\n"
             "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus { border-color: %5; }\n"
             "QToolTip { background: %3; color: %2; border: 1px solid %4; border-radius: 6px; "
             "padding: 4px 8px; }\n"
             "QMenuBar { background: %3; color: %2; border-bottom: 1px solid %4; }\n"
             "QMenuBar::item { background: transparent; padding: 4px 10px; border-radius: 6px; }\n"
             "QMenuBar::item:selected { background: %6; }\n"
             "QMenu { background: %3; color: %2; border: 1px solid %4; border-radius: 9px; "
             "padding: 4px; }\n"
             "QMenu::item { padding: 5px 12px; border-radius: 6px; }\n"
             "QMenu::item:selected { background: %6; }\n"
             "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: "
             "none; }\n"
             "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }\n"
             "QScrollBar::handle:vertical { background: %4; border-radius: 3px; min-height: 24px; "
             "}\n"
             "QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }\n"
             "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n")
             .arg(selection, text, panel, strong, accent, hover);
  out += QStringLiteral(
             "QLabel[cls=\"code-inline\"] { background: %1; border: 1px solid %2; border-radius: "
             "5px; padding: 1px 6px; color: %3; }\n"
             "QLabel[cls=\"code-block\"] { background: %4; border: 1px solid %2; border-radius: "
             "9px; padding: 10px 12px; color: %3; }\n"
             "QLabel[cls=\"count-on\"] { background: %5; color: %6; border-radius: 8px; "
             "margin-left: 2px; padding: "
             "0 5px; }\n"
             "QLabel[cls=\"count-off\"] { background: %2; color: %7; border-radius: 8px; "
             "margin-left: 2px; padding: "
             "0 5px; }\n")
             .arg(css(p[Role::raised]), css(p[Role::border]), text, css(p[Role::code_bg]),
                  css(p[Role::accent_soft]), accent, css(p[Role::text_muted]));
  for (const auto& [key, rules] : extra_rules()) out += rules(p);
  return out;
}

void add_style_rules(const QString& key, std::function<QString(const Pal&)> rules) {
  extra_rules()[key] = std::move(rules);
}

}  // namespace style
