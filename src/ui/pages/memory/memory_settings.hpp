#pragma once

#include <QWidget>
#include <expected>
#include <optional>
#include <string>

#include "api/error.hpp"
#include "api/json.hpp"
#include "api/memory.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/model_section.hpp"
#include "ui/widgets/render_scheduler.hpp"

class QVBoxLayout;

namespace widgets {
class Switch;
}  // namespace widgets

namespace halvane::ui::pages::memory {

class MemoryFile;

// The memory card of the general settings: project memory on or off, memory handed over on a
// conversation's first use of a project, and the global preferences file. The switches move
// only once the core has saved and a fresh read brought the new values.
class MemorySettings : public QWidget {
  Q_OBJECT
 public:
  struct Settings {
    bool enabled = false;
    bool auto_inject = false;
    bool operator==(const Settings&) const = default;
  };

  explicit MemorySettings(state::Store& store, QWidget* parent = nullptr);

  void request_memory_settings_load();
  // None leaves that setting as it is. Ignored while a save runs.
  void request_memory_settings_save(std::optional<bool> enabled, std::optional<bool> auto_inject);

  const std::optional<Settings>& settings() const { return settings_; }
  const std::string& error() const { return error_; }
  bool saving() const { return saving_; }
  MemoryFile* global_file() const { return global_file_; }

 private:
  void on_loaded(std::expected<api::MemoryInfo, api::ApiError> result);
  void on_saved(std::expected<api::Json, api::ApiError> result);
  void render();
  QWidget* build_switches();

  state::Store* store_;
  std::string error_;
  std::optional<Settings> settings_;
  bool saving_ = false;

  widgets::RenderScheduler renders_;
  QVBoxLayout* column_;
  widgets::ModelSection<std::string> error_section_;
  QWidget* loading_;
  QWidget* loaded_;
  widgets::Switch* enabled_switch_;
  widgets::Switch* auto_switch_;
  MemoryFile* global_file_;
};

// The card, built for the settings page's general tab; it starts its two reads at once.
MemorySettings* create_memory_sections(state::Store& store);

}  // namespace halvane::ui::pages::memory
