/*
 * Shows the settings page as a header, a tab strip and one section, and keeps them in step with
 * the store. A click on the strip only calls the store's open_settings; the page itself reacts to
 * the store's changed signal, so a tab opened from elsewhere takes the same path. tab_ remembers
 * what is on display and decides whether a change needs a new section.
 */
#include "ui/pages/settings/settings.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <vector>

#include "ui/pages/settings/about_section.hpp"
#include "ui/pages/settings/account_section.hpp"
#include "ui/pages/settings/device_section.hpp"
#include "ui/pages/settings/general_section.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/replace_widget.hpp"
#include "ui/widgets/rows.hpp"

namespace halvane::ui::pages::settings {
namespace {

using state::SettingsTab;

SettingsTab shown_tab(SettingsTab tab) {
  // Compares the underlying numbers, which relies on About being the last enumerator: a value one
  // past it becomes About, while lower ones pass unchanged.
  return std::uint8_t(tab) > std::uint8_t(SettingsTab::About) ? SettingsTab::About : tab;
}

widgets::SegmentedBar* tab_strip(state::Store& store, SettingsTab current) {
  const std::vector<widgets::SegmentItem<SettingsTab>> items{
      {QStringLiteral("账号"), SettingsTab::Account, style::Icon::user},
      {QStringLiteral("设备"), SettingsTab::Device, style::Icon::monitor},
      {QStringLiteral("通用"), SettingsTab::General, style::Icon::sliders},
      {QStringLiteral("关于与诊断"), SettingsTab::About, style::Icon::info}};
  return widgets::segmented<SettingsTab>(
      QStringLiteral("settings-tab"), items, current,
      [store = &store](SettingsTab tab) { store->open_settings(tab); }, true);
}

}  // namespace

Settings::Settings(state::Store& store, QWidget* parent)
    : QWidget(parent), store_(&store), tab_(shown_tab(store.state().settings_tab)) {
  setObjectName("settings");
  column_ = widgets::vbox(this);
  column_->addWidget(widgets::page_header(QStringLiteral("设置"), std::nullopt));
  auto* strip_row = new QWidget;
  auto* row = widgets::hbox(strip_row, 0, {0, 0, 0, 18});
  strip_ = tab_strip(store, tab_);
  strip_->setObjectName("settings-tab");
  row->addWidget(strip_);
  row->addStretch(1);
  column_->addWidget(strip_row);
  section_ = create_section(tab_, store, this);
  column_->addWidget(section_);
  column_->addStretch(1);
  connect(store_, &state::Store::changed, this, &Settings::on_store_changed);
}

QWidget* Settings::create_section(SettingsTab tab, state::Store& store, QWidget* parent) {
  switch (shown_tab(tab)) {
    case SettingsTab::Account:
      return new AccountSection(store, parent);
    case SettingsTab::Device:
      return new DeviceSection(store, parent);
    case SettingsTab::General:
      return new GeneralSection(store, platform::current_exe_path(), parent);
    case SettingsTab::About:
      // Leaves the switch for the return below it, which gives the function a result on every
      // path.
      break;
  }
  return new AboutSection(store, parent);
}

void Settings::on_store_changed() {
  const SettingsTab tab = shown_tab(store_->state().settings_tab);
  // The signal also comes for changes that leave the tab alone; rebuilding then would discard the
  // section's state and repeat its loads.
  if (tab == tab_) return;
  tab_ = tab;
  // The tab's number is used as the segment's position, so the items in tab_strip must stay in
  // enum order.
  strip_->set_selected(std::size_t(tab));
  QWidget* fresh = create_section(tab, *store_, this);
  // Needs the old pointer to find the place in the layout, so section_ is reassigned only
  // afterwards.
  widgets::replace_in_layout(column_, section_, fresh);
  section_ = fresh;
}

}  // namespace halvane::ui::pages::settings
