/*
 * Draws the bar above the page from a small comparable model. top_bar_model gathers what is
 * visible from the Store's state, the content width and the current palette, and render_top_bar
 * builds the widgets from it. Clicks go back to the Store or to the palette callback, and nothing
 * here alters a bar once built, so a changed model calls for a new bar.
 */
#include "ui/shell/top_bar.hpp"

#include <QLabel>

#include "ui/style/font.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/click_box.hpp"
#include "ui/widgets/controls.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"

namespace halvane::ui::shell {
namespace {

using state::PageKind;
using state::SettingsTab;
using style::Icon;
using style::Role;
using widgets::BoxLook;
using widgets::Fill;

QWidget* crumb_row(const Breadcrumb& crumb) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("breadcrumb"));
  auto* layout = widgets::hbox(row, 6);
  // The chevron belongs to the group: a page without one, such as the home page, shows its title
  // alone.
  if (crumb.group) {
    QLabel* group = widgets::inked_label(*crumb.group, {14}, Role::text_muted);
    group->setWordWrap(false);
    layout->addWidget(group);
    layout->addWidget(widgets::icon(Icon::chevron, Role::text_faint, 14));
  }
  QLabel* title = widgets::plain_label(crumb.title);
  title->setObjectName(QStringLiteral("breadcrumb-title"));
  title->setWordWrap(false);
  style::set_face(title, {14, 600});
  widgets::set_ink(title, Role::text);
  layout->addWidget(title);
  return row;
}

// Looks like an input field but takes no text; it is one large button. The click is connected by
// render_top_bar, which casts the result back to ClickBox, so this must go on returning one.
QWidget* search_box() {
  BoxLook look;
  look.fill = Fill{Role::panel};
  look.hover_fill = Fill{Role::hover};
  look.border = Role::border_strong;
  look.radius = 9;
  auto* box = new widgets::ClickBox(look);
  box->setObjectName(QStringLiteral("search-trigger"));
  box->setAccessibleName(QStringLiteral("搜索页面、项目或操作"));
  box->setFixedSize(280, 32);
  auto* row = widgets::hbox(box, 8, {10, 0, 10, 0});
  row->addWidget(widgets::icon(Icon::search, Role::text_faint, 15));
  QLabel* hint =
      widgets::inked_label(QStringLiteral("搜索页面、项目或操作…"), {13}, Role::text_faint);
  hint->setWordWrap(false);
  // The hint takes the spare width, which holds the shortcut chip at the right edge.
  widgets::grows(hint);
  row->addWidget(hint, 1);
  BoxLook chip_look;
  chip_look.border = Role::border;
  chip_look.radius = 4;
  auto* chip = new widgets::Box(chip_look);
  QLabel* keys = widgets::plain_label(shortcut_label('K'));
  style::set_face(keys, {11});
  widgets::set_ink(keys, Role::text_muted);
  widgets::hbox(chip, 0, {5, 1, 5, 1})->addWidget(keys);
  row->addWidget(chip);
  return box;
}

QWidget* theme_button(const ThemeToggle& toggle, state::Store& store) {
  BoxLook look;
  look.radius = 8;
  look.hover_fill = Fill{Role::hover};
  auto* button = new widgets::ClickBox(look);
  button->setObjectName(QStringLiteral("theme-toggle"));
  button->setAccessibleName(QStringLiteral("主题:%1").arg(toggle.label));
  widgets::set_plain_tooltip(button, QStringLiteral("主题:%1(点击切换)").arg(toggle.label));
  button->setFixedSize(32, 32);
  widgets::hbox(button)->addWidget(widgets::icon(toggle.icon, Role::text_muted, 18), 0,
                                   Qt::AlignCenter);
  // `next` is copied into the handler because `toggle` refers to a temporary of the caller that is
  // gone before any click. The theme a click sets is therefore fixed until the button is built
  // anew.
  QObject::connect(button, &widgets::ClickBox::clicked,
                   [&store, next = toggle.next] { store.set_theme(next); });
  return button;
}

}  // namespace

// Produces text only; the keys themselves are handled by Shell::on_key_down, so a changed shortcut
// has to be changed in both places.
QString shortcut_label(char letter) {
#ifdef __APPLE__
  return QStringLiteral("⌘%1").arg(QChar(letter));
#else
  return QStringLiteral("Ctrl+%1").arg(QChar(letter));
#endif
}

QString settings_tab_label(SettingsTab tab) {
  switch (tab) {
    case SettingsTab::Account:
      return QStringLiteral("账号");
    case SettingsTab::Device:
      return QStringLiteral("设备");
    case SettingsTab::General:
      return QStringLiteral("通用");
    case SettingsTab::About:
      return QStringLiteral("关于与诊断");
  }
  // Reached only by a value outside the enumerators. With no default case, the compiler can warn
  // when a new tab is not handled.
  return QStringLiteral("关于与诊断");
}

// `tab` matters only for the settings page: Settings with Device gives the group "设置" and the
// title "设备", while the other pages ignore it.
Breadcrumb breadcrumb(PageKind page, SettingsTab tab) {
  switch (page) {
    case PageKind::Home:
      return {std::nullopt, QStringLiteral("主页")};
    case PageKind::Activity:
      return {std::nullopt, QStringLiteral("活动")};
    case PageKind::Projects:
      return {std::nullopt, QStringLiteral("项目")};
    case PageKind::Mcp:
      return {QStringLiteral("扩展"), QStringLiteral("MCP 服务")};
    case PageKind::Skills:
      return {QStringLiteral("扩展"), QStringLiteral("全局 Skill")};
    case PageKind::Settings:
      break;
  }
  return {QStringLiteral("设置"), settings_tab_label(tab)};
}

// Under a light palette the clicks run from System to Dark, then Light, then back to System.
// `palette_dark` counts only for System, where the next theme is the opposite of what is on
// screen, so a dark palette leads straight to Light.
ThemeToggle theme_toggle(std::string_view theme, bool palette_dark) {
  using style::ThemeMode;
  switch (style::theme_mode_from_text(theme)) {
    case ThemeMode::Light:
      return {Icon::sun, QStringLiteral("浅色"), ThemeMode::System};
    case ThemeMode::Dark:
      return {Icon::moon, QStringLiteral("深色"), ThemeMode::Light};
    case ThemeMode::System:
      break;
  }
  return {Icon::monitor, QStringLiteral("跟随系统"),
          palette_dark ? ThemeMode::Light : ThemeMode::Dark};
}

// Only the result of the width test enters the model: 900 is wide and 899 is not, but resizing
// from 950 to 1200 yields an equal model and no reason to rebuild. The values are matched to the
// fields by position, so their order must follow TopBarModel.
TopBarModel top_bar_model(const state::StoreState& s, int content_width) {
  return TopBarModel{s.prefs.sidebar_collapsed, breadcrumb(s.page, s.settings_tab),
                     content_width >= kWideSearchWidth, s.prefs.theme, style::pal().is_dark};
}

// `open_palette` is copied into the connection, so the caller's own function object may go away,
// but whatever it captures must outlive the bar. It has to hold a callable, since calling an empty
// std::function throws.
QWidget* render_top_bar(const TopBarModel& m, state::Store& store,
                        std::function<void()> open_palette) {
  BoxLook look;
  look.fill = Fill{Role::bg};
  look.border = Role::border;
  look.border_sides = widgets::kBottom;
  auto* bar = new widgets::Box(look);
  bar->setObjectName(QStringLiteral("top-bar"));
  bar->setFixedHeight(48);
  auto* row = widgets::hbox(bar, 10, {14, 0, 14, 0});
  // Built once per process, as neither the wording nor the shortcut changes while it runs.
  static const QString collapse_tip = QStringLiteral("收起侧边栏 (%1)").arg(shortcut_label('B'));
  static const QString expand_tip = QStringLiteral("展开侧边栏 (%1)").arg(shortcut_label('B'));
  auto* collapse = widgets::icon_btn(QStringLiteral("collapse"), Icon::sidebar,
                                     m.collapsed ? expand_tip : collapse_tip);
  QObject::connect(collapse, &widgets::Mark::activated, [&store] { store.toggle_sidebar(); });
  row->addWidget(collapse);
  row->addWidget(crumb_row(m.crumb));
  row->addStretch(1);
  if (m.wide) {
    auto* search = search_box();
    // The cast gives connect the type that declares the signal; search_box returns a plain QWidget
    // pointer.
    QObject::connect(static_cast<widgets::ClickBox*>(search), &widgets::ClickBox::clicked,
                     open_palette);
    row->addWidget(search);
  } else {
    static const QString search_tip = QStringLiteral("搜索 (%1)").arg(shortcut_label('K'));
    auto* search = widgets::icon_btn(QStringLiteral("search-trigger"), Icon::search, search_tip);
    QObject::connect(search, &widgets::Mark::activated, open_palette);
    row->addWidget(search);
  }
  row->addWidget(theme_button(theme_toggle(m.theme, m.dark), store));
  return bar;
}

}  // namespace halvane::ui::shell
