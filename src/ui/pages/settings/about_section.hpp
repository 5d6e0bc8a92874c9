#pragma once

#include <QWidget>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "api/diagnostics.hpp"
#include "api/error.hpp"
#include "api/json.hpp"
#include "text/value_texts.hpp"
#include "ui/pages/settings/about_models.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/model_section.hpp"
#include "ui/widgets/render_scheduler.hpp"
#include "update/feed.hpp"

class QVBoxLayout;

namespace halvane::ui::pages::settings {

// The settings about tab: this version and the offered update, the web site, the core's versions
// and folders with its start-up states, and the support actions (export or copy diagnostics,
// repair the background service, open the log folder). The update card follows the Store's
// offer until a check is made here; from then on it shows this tab's own results.
class AboutSection : public QWidget {
  Q_OBJECT
 public:
  // Starts the diagnostics load.
  explicit AboutSection(state::Store& store, QWidget* parent = nullptr);

  void check_update();
  // Only while an offer is shown.
  void show_update_dialog();
  void open_site();
  void export_diagnostics();
  void copy_diagnostics();
  void ask_repair();
  void repair_service();
  void open_logs();

  const std::optional<api::Diagnostics>& diagnostics() const { return diagnostics_; }
  const std::string& load_error() const { return load_error_; }
  bool checking() const { return checking_; }
  bool exporting() const { return exporting_; }
  bool repairing() const { return repairing_; }

 private:
  void load_diagnostics();
  void reload_diagnostics();
  void on_diagnostics_loaded(std::expected<api::Diagnostics, api::ApiError> result);
  void on_diagnostics_reloaded(std::expected<api::Diagnostics, api::ApiError> result);
  void on_update_checked(update::FeedResult result);
  void on_exported(std::expected<api::ExportedDiagnostics, api::ApiError> result);
  void on_repaired(std::expected<api::Json, api::ApiError> result);

  void mirror_store();
  void render();
  QWidget* render_update(const UpdateCardModel& m);
  QWidget* render_site();
  QWidget* render_versions(const VersionsCardModel& m);
  QWidget* render_version_rows(const api::Diagnostics& d);
  QWidget* render_support_buttons(const VersionsCardModel& m);
  QWidget* render_startup(const std::vector<text::JsonRow>& rows);

  state::Store* store_;
  std::optional<update::UpdateOffer> offer_;
  std::string load_error_;
  std::string update_note_;
  std::optional<api::Diagnostics> diagnostics_;
  bool checking_ = false;
  bool up_to_date_ = false;
  // A check was made here: the Store's offer is no longer followed.
  bool checked_here_ = false;
  bool exporting_ = false;
  bool repairing_ = false;

  widgets::RenderScheduler renders_;
  QVBoxLayout* column_;
  widgets::ModelSection<std::string> error_section_;
  widgets::ModelSection<UpdateCardModel> update_;
  widgets::ModelSection<VersionsCardModel> versions_;
  widgets::ModelSection<std::optional<std::vector<text::JsonRow>>> startup_;
};

}  // namespace halvane::ui::pages::settings
