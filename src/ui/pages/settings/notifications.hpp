#pragma once

#include <QWidget>
#include <expected>
#include <optional>
#include <string>

#include "api/error.hpp"
#include "api/notifications.hpp"
#include "ui/widgets/model_section.hpp"
#include "ui/widgets/render_scheduler.hpp"

class QVBoxLayout;

namespace halvane::ui::pages::settings {

// The account tab's card of security mails: one switch, read from the core when the tab is
// taken and moved only by the core's answer, so a failed save has nothing to undo. A core
// without notification settings answers the first read with 404; the card then stays hidden.
class Notifications : public QWidget {
  Q_OBJECT
 public:
  // Starts the one load; its reply is dropped once the card is gone.
  explicit Notifications(QWidget* parent = nullptr);

  // Saves the shown choice with `notify_security` replaced; nothing while a save runs.
  void set(bool notify_security);
  void toggle_security();

  const std::string& error() const { return error_; }
  const std::optional<api::NotificationPrefs>& prefs() const { return prefs_; }
  bool saving() const { return saving_; }
  bool unsupported() const { return unsupported_; }

 private:
  struct Body {
    std::string error;
    std::optional<bool> notify_security;
    bool saving = false;
    bool operator==(const Body&) const = default;
  };

  void on_loaded(std::expected<api::NotificationPrefs, api::ApiError> result);
  void on_saved(std::expected<api::NotificationPrefs, api::ApiError> result);
  void render();
  QWidget* render_body(const Body& m);

  std::string error_;
  std::optional<api::NotificationPrefs> prefs_;
  bool saving_ = false;
  bool unsupported_ = false;

  widgets::RenderScheduler renders_;
  QVBoxLayout* column_;
  widgets::ModelSection<Body> body_;
};

}  // namespace halvane::ui::pages::settings
