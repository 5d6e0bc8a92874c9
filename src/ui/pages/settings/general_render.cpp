// The cards of the general tab, each built from its model.
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <vector>

#include "ui/pages/memory/memory_settings.hpp"
#include "ui/pages/settings/general_section.hpp"
#include "ui/pages/settings/level_cards.hpp"
#include "ui/pages/settings/settings_widgets.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/btn.hpp"
#include "ui/widgets/button.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text.hpp"

namespace halvane::ui::pages::settings {
namespace {

using platform::PrivacyPermission;
using widgets::qs;

// Where each part sits in the section's column; the computer card and the memory card are
// placed once, between the run card and the advanced card.
constexpr int kGeneralErrorAt = 0;
// Slots 3 and 4 belong to the computer card and the memory card, which the constructor adds in
// that order. Another fixed card between them would push the advanced card to slot 6.
constexpr int kAppearanceAt = 1;
constexpr int kRunAt = 2;
constexpr int kAdvancedAt = 5;
// In the computer card: after its title.
constexpr int kPermissionBoxAt = 1;

// Draws a border on its top side alone, so the hint under the two permission rows is set off by a
// single line.
widgets::Box* top_rule() {
  widgets::BoxLook look;
  look.border = style::Role::border;
  look.border_sides = widgets::kTop;
  return new widgets::Box(look);
}

}  // namespace

// Expects build_computer_card() to have run, since it uses the computer card, its column and the
// level cards without a null check. The constructor calls it once directly; later calls come
// through renders_.
void GeneralSection::render() {
  // An empty error yields no widget, so clearing error_ and requesting a render takes the callout
  // away.
  error_section_.place(column_, kGeneralErrorAt, error_, [](const std::string& e) {
    return e.empty() ? nullptr : tight_callout(style::Tone::Err, qs(e));
  });
  appearance_.place(column_, kAppearanceAt,
                    style::theme_mode_from_text(store_->state().prefs.theme),
                    [this](style::ThemeMode theme) { return render_appearance(theme); });
  run_.place(column_, kRunAt, RunCardModel{launch_at_login_, launch_busy_, allow_commands_},
             [this](const RunCardModel& m) { return render_run(m); });
  // The level is none until it is read, and again when a reading fails, so the card stays hidden
  // rather than showing a level nobody confirmed.
  computer_card_->setVisible(level_.has_value());
  if (level_) {
    // The model needs a real level to choose its tones, hence the check before *level_. Without a
    // level the box is left as it was, inside the hidden card.
    permission_box_.place(computer_column_, kPermissionBoxAt,
                          permission_box_model(*level_, screen_recording_, accessibility_),
                          [this](const PermissionBoxModel& m) { return render_permission_box(m); });
  }
  // The level cards are built once and told their state on each render, unlike the sections around
  // them, which are placed from a model.
  level_cards_->set_state(level_, busy_);
  advanced_.place(column_, kAdvancedAt, advanced_card_model(store_->state().status, busy_),
                  [this](const AdvancedCardModel& m) { return render_advanced(m); });
}

QWidget* GeneralSection::render_appearance(style::ThemeMode theme) {
  QVBoxLayout* column = nullptr;
  widgets::Box* box = card("appearance-card", column);
  column->addWidget(widgets::section_title(QStringLiteral("外观")));
  const std::vector<widgets::SegmentItem<style::ThemeMode>> items{
      {QStringLiteral("跟随系统"), style::ThemeMode::System, style::Icon::monitor},
      {QStringLiteral("浅色"), style::ThemeMode::Light, style::Icon::sun},
      {QStringLiteral("深色"), style::ThemeMode::Dark, style::Icon::moon}};
  // The handler holds a copy of the Store pointer and never touches the section. The choice is
  // written to the Store, and the selected segment is read back from its prefs in render().
  auto* segments = widgets::segmented<style::ThemeMode>(
      QStringLiteral("theme"), items, theme,
      [store = store_](style::ThemeMode mode) { store->set_theme(mode); }, false);
  column->addWidget(widgets::setting_row(
      QStringLiteral("主题"), QStringLiteral("跟随系统时会随 macOS 的深浅色设置自动切换。"),
      segments, true));
  return box;
}

QWidget* GeneralSection::render_run(const RunCardModel& m) {
  QVBoxLayout* column = nullptr;
  widgets::Box* box = card("run-card", column);
  column->addWidget(widgets::section_title(QStringLiteral("运行")));
  auto* autostart = widgets::toggle_switch("autostart", m.launch_at_login, m.launch_busy);
  // The click's target is fixed when the card is built, as the opposite of the value shown: a
  // switch showing off asks for true. This stays right because launch_at_login is part of the
  // model, so a new value brings a new handler.
  connect(autostart, &widgets::Mark::activated, this,
          [this, on = !m.launch_at_login] { on_launch_at_login_click(on); });
  column->addWidget(widgets::setting_row(QStringLiteral("登录时自动启动"),
                                         QStringLiteral("启动后在菜单栏待命，不弹窗口。"),
                                         autostart, true));
  // A policy that is unread or could not be read leaves the row out, so the switch never shows a
  // guessed value.
  if (m.allow_commands) column->addWidget(render_allow_commands(*m.allow_commands));
  column->addWidget(spaced_hint(QStringLiteral(
      "关闭窗口不会退出，程序会留在菜单栏，AI 助手的连接保持不断。要彻底退出，请点菜单栏图标选"
      "「退出 Halvane」。")));
  return box;
}

// Passes on the value shown, not the wanted one as the start-at-login switch does: a click while
// on sends true, which on_allow_commands_click() takes as a wish to turn commands off. Swapping
// the meaning here would skip the question.
QWidget* GeneralSection::render_allow_commands(bool on) {
  auto* toggle = widgets::toggle_switch("allow-commands", on, false);
  connect(toggle, &widgets::Mark::activated, this, [this, on] { on_allow_commands_click(on); });
  return widgets::setting_row(
      QStringLiteral("允许 AI 助手运行命令"),
      on ? QStringLiteral("编译、测试、脚本、git 都可以运行，权限与你当前登录电脑的账户相同。"
                          "只把地址给你信任的 AI 助手。")
         : QStringLiteral("已关闭：AI 助手只能查看、搜索和修改项目文件，不能运行任何命令。"),
      toggle, false);
}

// Must run before the first render, and once, because it sets the pointers render() relies on. The
// title takes index 0 of the inner column, and the permission box is later placed at index 1,
// ahead of the level cards and the hint.
QWidget* GeneralSection::build_computer_card() {
  computer_card_ = card("computer-card", computer_column_);
  computer_column_->addWidget(widgets::section_title(QStringLiteral("控制电脑")));
  level_cards_ = new LevelCards([this](std::int64_t level) { on_level_click(level); });
  auto* cards_holder = new QWidget;
  widgets::vbox(cards_holder, 0, {0, 14, 0, 0})->addWidget(level_cards_);
  computer_column_->addWidget(cards_holder);
  computer_column_->addWidget(spaced_hint(QStringLiteral(
      "每一级都包含前一级的全部能力。修改权限后会短暂重新连接，MCP 地址不变。屏幕锁定时不可用。")));
  return computer_card_;
}

// The border speaks for the pair while each row speaks for itself. At level 1 with screen
// recording allowed and accessibility missing, the border warns, the first row shows the allowed
// pill, and the second shows a warning pill with a button.
QWidget* GeneralSection::render_permission_box(const PermissionBoxModel& m) {
  widgets::BoxLook look;
  look.border = m.warn_border ? style::Role::warn : style::Role::border;
  look.radius = 10;
  auto* box = new widgets::Box(look);
  box->setObjectName("perm-box");
  auto* column = widgets::vbox(box, 0, {14, 2, 14, 2});
  column->addWidget(render_permission_row(PrivacyPermission::ScreenRecording, m.screen_recording));
  column->addWidget(render_permission_row(PrivacyPermission::Accessibility, m.accessibility));
  widgets::Box* rule = top_rule();
  QLabel* hint = widgets::hint(QStringLiteral(
      "在「系统设置 › 隐私与安全性」里打开 Halvane 的开关，这里会自动刷新。打开后仍显示未允许，"
      "请退出 Halvane 再重新打开。"));
  hint->setWordWrap(true);
  widgets::vbox(rule, 0, {0, 10, 0, 10})->addWidget(hint);
  column->addWidget(rule);
  return box;
}

// The permission picks the texts, the pill's number and the dividing line; the model picks the
// pill and whether a button follows. Anything other than ScreenRecording is drawn as
// accessibility, so a third permission would need its own case here.
QWidget* GeneralSection::render_permission_row(PrivacyPermission permission,
                                               const PermissionRowModel& m) {
  const bool screen = permission == PrivacyPermission::ScreenRecording;
  const QString title = screen ? QStringLiteral("屏幕录制") : QStringLiteral("辅助功能");
  const QString description =
      screen ? QStringLiteral("看屏幕和窗口截图（观察及以上都需要）")
             : QStringLiteral("读取界面元素、点按、输入和按键（观察及以上都需要）");
  widgets::BoxLook look;
  look.border = style::Role::border;
  // The screen recording row comes first and has no line; the accessibility row draws one on top,
  // which separates the two.
  look.border_sides = screen ? 0u : unsigned(widgets::kTop);
  auto* row = new widgets::Box(look);
  auto* line = widgets::hbox(row, 12, {0, 10, 0, 10});
  auto* texts = new QWidget;
  auto* text_column = widgets::vbox(texts, 2);
  QLabel* name = widgets::plain_label(title);
  style::set_face(name, {13, 500});
  widgets::set_ink(name, style::Role::text);
  text_column->addWidget(name);
  QLabel* hint = widgets::hint(description);
  hint->setWordWrap(true);
  text_column->addWidget(hint);
  // The texts take the spare width, so the pill and the button sit at the right edge and long
  // descriptions wrap.
  widgets::grows(texts);
  line->addWidget(texts, 1, Qt::AlignVCenter);
  // Screen recording gets perm-pill-0 and accessibility perm-pill-1, the same name whether allowed
  // or missing, so a lookup by name works in either state.
  const QString pill_id = QStringLiteral("perm-pill-%1").arg(screen ? 0 : 1);
  // An allowed permission needs no button, so the row ends here.
  if (m.allowed) {
    widgets::Box* pill = widgets::status_pill(QStringLiteral("已允许"), style::Tone::Ok, false);
    pill->setObjectName(pill_id);
    line->addWidget(pill, 0, Qt::AlignVCenter);
    return row;
  }
  widgets::Box* pill = widgets::status_pill(QStringLiteral("未允许"), m.missing_tone, false);
  pill->setObjectName(pill_id);
  line->addWidget(pill, 0, Qt::AlignVCenter);
  // The button's id contains the displayed title, so rewording the title changes the id too.
  line->addWidget(widgets::BtnEl(QStringLiteral("perm-") + title, QStringLiteral("去开启"))
                      .kind(widgets::BtnKind::Primary)
                      .small()
                      .icon(style::Icon::external)
                      .on_click([self = QPointer<GeneralSection>(this), permission] {
                        // The QPointer turns null once the section is destroyed, so a late click
                        // does nothing instead of reaching a dead object.
                        if (self) self->open_permission(permission);
                      })
                      .render(),
                  0, Qt::AlignVCenter);
  return row;
}

QWidget* GeneralSection::render_advanced(const AdvancedCardModel& m) {
  QVBoxLayout* column = nullptr;
  widgets::Box* box = card("advanced-card", column);
  column->addWidget(widgets::section_title(QStringLiteral("高级")));
  std::vector<std::pair<QString, QWidget*>> rows{
      {QStringLiteral("后台服务"), value_text(qs(m.runtime))},
      {QStringLiteral("访问服务"), value_text(qs(m.server))},
      {QStringLiteral("命令服务"), value_text(qs(m.runner))}};
  // The row exists only with a message; advanced_card_model() has already dropped empty ones, so
  // no blank row can appear.
  if (m.last_message)
    rows.emplace_back(QStringLiteral("最近消息"), value_text(qs(*m.last_message)));
  column->addWidget(widgets::kv_rows(rows));
  auto* actions = new QWidget;
  auto* row = widgets::hbox(actions, 0, {0, 12, 0, 0});
  // busy also covers a running change of the control level, so the button is disabled then as
  // well, not just while the service is being prepared.
  row->addWidget(
      widgets::BtnEl(QStringLiteral("ensure-runtime"),
                     m.busy ? QStringLiteral("准备中…") : QStringLiteral("重新准备后台服务"))
          .kind(widgets::BtnKind::Secondary)
          .disabled(m.busy)
          .on_click([self = QPointer<GeneralSection>(this)] {
            if (self) self->ensure_runtime();
          })
          .render());
  // The stretch takes the rest of the line, keeping the button at the left at its own width.
  row->addStretch(1);
  column->addWidget(actions);
  column->addWidget(spaced_hint(QStringLiteral("一般不需要手动操作，只在上面的状态异常时尝试。")));
  return box;
}

}  // namespace halvane::ui::pages::settings
