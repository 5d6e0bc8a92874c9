/*
 * Shows the project memory switches and the editor of the global preferences file, and keeps the
 * switches in line with what the core has stored. The constructor builds both parts and starts one
 * read each for the settings and the file. A click on a switch sends a save and leaves settings_
 * alone; a successful save starts another read, and on_loaded puts its values into settings_.
 * Handlers change the shared fields settings_, saving_ and error_ and then request a render, which
 * derives the visible state from them.
 */
#include "ui/pages/memory/memory_settings.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/pages/memory/memory_file.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/style/font.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/flex.hpp"
#include "ui/widgets/label.hpp"
#include "ui/widgets/layout.hpp"
#include "ui/widgets/qstring.hpp"
#include "ui/widgets/rows.hpp"
#include "ui/widgets/small_controls.hpp"
#include "ui/widgets/text.hpp"

namespace halvane::ui::pages::memory {
namespace {

widgets::BoxLook card_look() {
  widgets::BoxLook look;
  look.fill = widgets::Fill{style::Role::panel};
  look.border = style::Role::border;
  look.radius = 14;
  return look;
}

}  // namespace

MemorySettings* create_memory_sections(state::Store& store) { return new MemorySettings(store); }

MemorySettings::MemorySettings(state::Store& store, QWidget* parent)
    : QWidget(parent), store_(&store), renders_(this, [this] { render(); }) {
  setObjectName("mem-settings");
  // Created before build_switches(), which puts this widget into its layout.
  global_file_ = new MemoryFile(store, MemoryTarget::Global, std::nullopt);
  global_file_->request_memory_file_load();

  auto* card = new widgets::Box(card_look());
  widgets::vbox(this)->addWidget(card);
  column_ = widgets::vbox(card, 0, {20, 18, 20, 18});
  column_->addWidget(widgets::section_title("项目记忆"));
  loading_ = widgets::empty_state("正在读取…");
  column_->addWidget(loading_);
  loaded_ = build_switches();
  // Both the loading text and the switches stay in the column; render() shows the one that fits,
  // depending on whether settings_ has a value.
  column_->addWidget(loaded_);
  request_memory_settings_load();
  render();
}

QWidget* MemorySettings::build_switches() {
  auto* holder = new QWidget;
  auto* column = widgets::vbox(holder);
  enabled_switch_ = widgets::toggle_switch("mem-enabled", false, true);
  connect(enabled_switch_, &widgets::Mark::activated, this, [this] {
    // The new value is the opposite of the stored one, not of what the switch draws. Before the
    // first successful read there is nothing to invert, so the click does nothing.
    if (settings_) request_memory_settings_save(!settings_->enabled, std::nullopt);
  });
  column->addWidget(widgets::setting_row(
      "启用项目记忆",
      QStringLiteral("AI 助手可以读取和更新每个项目的 .agents/MEMORY.md，换对话、换平台都能接上之前"
                     "的进度。关闭后 AI 助手不再读取和记录，已有文件保留。"),
      enabled_switch_, true));
  auto_switch_ = widgets::toggle_switch("mem-auto", false, true);
  connect(auto_switch_, &widgets::Mark::activated, this, [this] {
    // With project memory off this switch is drawn off whatever is stored, so a click must not
    // invert the hidden value.
    if (settings_ && settings_->enabled) {
      request_memory_settings_save(std::nullopt, !settings_->auto_inject);
    }
  });
  column->addWidget(widgets::setting_row(
      "首次操作项目时自动附带",
      QStringLiteral(
          "每个对话第一次使用某个项目时，自动把记忆交给 AI 助手，它不需要自己去读。关闭后"
          "由 AI 助手自己决定何时读取。"),
      auto_switch_, false));

  widgets::BoxLook rule;
  rule.border = style::Role::border;
  rule.border_sides = widgets::kTop;
  auto* global = new widgets::Box(rule);
  auto* lines = widgets::vbox(global, 2, {0, 12, 0, 0});
  QLabel* title = widgets::plain_label("全局偏好");
  style::set_face(title, {13, 500});
  widgets::set_ink(title, style::Role::text);
  lines->addWidget(title);
  QLabel* hint = widgets::hint(QStringLiteral(
      "跨项目的个人习惯，所有项目都会附带。项目自己的记忆在「项目」页每个项目的「记忆"
      "」里。"));
  hint->setWordWrap(true);
  lines->addWidget(hint);
  lines->addSpacing(10);
  lines->addWidget(global_file_);
  column->addWidget(global);
  return holder;
}

void MemorySettings::request_memory_settings_load() {
  state::spawn_request(
      this, [] { return api::get_memory(std::nullopt); },
      [](MemorySettings& card, std::expected<api::MemoryInfo, api::ApiError> result) {
        card.on_loaded(std::move(result));
      });
}

void MemorySettings::on_loaded(std::expected<api::MemoryInfo, api::ApiError> result) {
  // A failed read leaves settings_ untouched: values from an earlier read stay on screen with the
  // error above them, and without any the loading text stays.
  if (result) {
    settings_ = Settings{result->enabled, result->auto_inject};
  } else {
    error_ = result.error().message;
  }
  renders_.request();
}

void MemorySettings::request_memory_settings_save(std::optional<bool> enabled,
                                                  std::optional<bool> auto_inject) {
  // A save that arrives while another runs is dropped, not queued.
  if (saving_) return;
  saving_ = true;
  error_.clear();
  // Draws the saving state at once, which blocks both switches and removes the old error.
  renders_.request();
  state::spawn_request(
      this, [enabled, auto_inject] { return api::set_memory_settings(enabled, auto_inject); },
      [](MemorySettings& card, std::expected<api::Json, api::ApiError> result) {
        card.on_saved(std::move(result));
      });
}

void MemorySettings::on_saved(std::expected<api::Json, api::ApiError> result) {
  saving_ = false;
  if (result) {
    store_->push_toast("已保存，新的对话生效", state::ToastKind::Success);
    // The reply's body is not used; the new values come from this read, and the switches move when
    // it ends.
    request_memory_settings_load();
  } else {
    error_ = result.error().message;
  }
  renders_.request();
}

void MemorySettings::render() {
  // Index 1 is the place right under the card's title. An empty error gives no widget.
  error_section_.place(column_, 1, error_, [](const std::string& error) -> QWidget* {
    if (error.empty()) return nullptr;
    QWidget* callout = widgets::callout(style::Tone::Err, widgets::qs(error), nullptr);
    callout->setObjectName("mem-settings-error");
    return callout;
  });
  loading_->setVisible(!settings_);
  loaded_->setVisible(settings_.has_value());
  // Before the first read both values count as off, while the switches are still hidden.
  const Settings shown = settings_.value_or(Settings{});
  enabled_switch_->set_state(shown.enabled, saving_);
  // The stored choice survives while memory is off. With enabled false and auto_inject true the
  // switch is drawn off and blocked; turning memory on sends nothing for auto_inject, so the
  // switch comes back on.
  auto_switch_->set_state(shown.enabled && shown.auto_inject, saving_ || !shown.enabled);
}

}  // namespace halvane::ui::pages::memory
