#pragma once

#include <QWidget>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "api/device_policy.hpp"
#include "api/error.hpp"
#include "text/access_policy.hpp"
#include "ui/widgets/model_section.hpp"
#include "ui/widgets/render_scheduler.hpp"

class QPlainTextEdit;
class QVBoxLayout;

namespace widgets {
class Button;
}

namespace halvane::ui::pages::settings {

// The card that limits which source addresses may use this computer's MCP address and how long
// an address stays valid. It reads the policy once when created, edits it locally, saves the
// list and the lifetime together and can put the loaded policy back. The core enforces it.
class AccessControl : public QWidget {
  Q_OBJECT
 public:
  // Starts the one policy load; its result is dropped once the card or its window is gone.
  explicit AccessControl(QWidget* parent);

  // A lifetime segment; ignored while saving or before a policy is loaded.
  void select_ttl(std::optional<std::int64_t> days);
  void save();
  void revert();
  std::vector<std::string> allowlist_lines() const;

  // The core has no access policy: the card is not shown.
  bool unsupported() const { return unsupported_; }
  bool saving() const { return saving_; }
  const std::string& error() const { return error_; }
  const std::optional<std::int64_t>& ttl() const { return ttl_; }
  const std::optional<api::DevicePolicy>& loaded() const { return loaded_; }
  QPlainTextEdit* textarea() const { return textarea_; }

 signals:
  // Every applied policy: the address's end that it gives.
  void policy_applied(const std::optional<std::string>& expires_at);

 private:
  struct TtlModel {
    std::vector<text::TtlChoice> choices;
    std::optional<std::int64_t> selected;
    bool active = false;
    bool operator==(const TtlModel&) const = default;
  };

  void on_loaded(std::expected<api::DevicePolicy, api::ApiError> result);
  void on_saved(std::expected<api::DevicePolicy, api::ApiError> result);
  void apply_policy(const api::DevicePolicy& policy);
  bool edited() const;
  void render();
  QWidget* render_ttl(const TtlModel& m);

  std::optional<std::int64_t> ttl_;
  std::optional<api::DevicePolicy> loaded_;
  std::string error_;
  bool saving_ = false;
  bool unsupported_ = false;

  widgets::RenderScheduler renders_;
  QVBoxLayout* column_;
  QPlainTextEdit* textarea_;
  QVBoxLayout* ttl_column_;
  QVBoxLayout* ttl_field_;
  widgets::Button* revert_;
  widgets::Button* save_;
  widgets::ModelSection<std::string> error_section_;
  widgets::ModelSection<TtlModel> ttl_row_;
  widgets::ModelSection<std::optional<std::string>> expiry_hint_;
};

}  // namespace halvane::ui::pages::settings
