#pragma once

#include <QWidget>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "api/error.hpp"
#include "api/json.hpp"
#include "platform/executable_path.hpp"
#include "platform/privacy.hpp"
#include "ui/pages/settings/general_models.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/model_section.hpp"
#include "ui/widgets/render_scheduler.hpp"

class QVBoxLayout;

namespace halvane::ui::pages::memory {
class MemorySettings;
}

namespace halvane::ui::pages::settings {

class LevelCards;

// The settings general tab: theme, start at login, what the assistants may do on this computer
// (run commands; how far they may control the desktop, with the two privacy permissions that
// needs, read again every 2 s), the memory card, and the background service's state with a way
// to prepare it again. Both permissions are read from the core when the tab is taken and only
// change through this tab's own requests.
class GeneralSection : public QWidget {
  Q_OBJECT
 public:
  // `exe` is the program a login item would start.
  explicit GeneralSection(state::Store& store,
                          std::filesystem::path exe = platform::current_exe_path(),
                          QWidget* parent = nullptr);

  void load_policy();
  void load_level();
  // Runs off the UI thread: the service manager is asked and may take its time.
  void on_launch_at_login_click(bool on);
  void open_permission(platform::PrivacyPermission permission);
  void ensure_runtime();
  // `current` is the value the switch showed.
  void on_allow_commands_click(bool current);
  void set_allow_commands(bool value);
  void on_level_click(std::int64_t target);
  void set_computer_level(std::int64_t target);
  void refresh_permissions();

  const std::optional<std::int64_t>& level() const { return level_; }
  const std::optional<bool>& allow_commands() const { return allow_commands_; }
  bool launch_at_login() const { return launch_at_login_; }
  bool busy() const { return busy_; }
  const std::string& error() const { return error_; }
  memory::MemorySettings* memory() const { return memory_; }
  LevelCards* level_cards() const { return level_cards_; }

 private:
  void load_launch_at_login();
  void watch_permissions();
  void on_launch_at_login_read(bool enabled);
  void on_launch_at_login_set(std::expected<void, std::string> result, bool on);
  void on_policy_loaded(std::expected<bool, api::ApiError> result);
  void on_level_loaded(std::expected<std::int64_t, api::ApiError> result);
  void on_allow_commands_set(std::expected<bool, api::ApiError> result);
  void on_level_set(std::expected<std::int64_t, api::ApiError> result);
  void on_runtime_ensured(std::expected<api::Json, api::ApiError> result);

  void render();
  QWidget* build_computer_card();
  QWidget* render_appearance(style::ThemeMode theme);
  QWidget* render_run(const RunCardModel& m);
  QWidget* render_allow_commands(bool on);
  QWidget* render_permission_box(const PermissionBoxModel& m);
  QWidget* render_permission_row(platform::PrivacyPermission permission,
                                 const PermissionRowModel& m);
  QWidget* render_advanced(const AdvancedCardModel& m);

  state::Store* store_;
  std::filesystem::path exe_;
  std::optional<std::int64_t> level_;
  std::optional<bool> allow_commands_;
  std::string error_;
  bool screen_recording_;
  bool accessibility_;
  bool busy_ = false;
  bool launch_at_login_;
  bool launch_busy_ = false;
  // A change was asked for, so the first reading of the service manager is out of date.
  bool launch_changed_ = false;

  widgets::RenderScheduler renders_;
  QVBoxLayout* column_;
  widgets::ModelSection<std::string> error_section_;
  widgets::ModelSection<style::ThemeMode> appearance_;
  widgets::ModelSection<RunCardModel> run_;
  QWidget* computer_card_;
  QVBoxLayout* computer_column_;
  widgets::ModelSection<PermissionBoxModel> permission_box_;
  LevelCards* level_cards_;
  memory::MemorySettings* memory_;
  widgets::ModelSection<AdvancedCardModel> advanced_;
};

}  // namespace halvane::ui::pages::settings
