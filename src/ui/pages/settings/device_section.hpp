#pragma once

#include <QPointer>
#include <QWidget>
#include <expected>
#include <optional>
#include <string>

#include "api/devices.hpp"
#include "api/error.hpp"
#include "api/status.hpp"
#include "ui/pages/settings/address_card.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/model_section.hpp"
#include "ui/widgets/render_scheduler.hpp"

class QVBoxLayout;

namespace halvane::ui::parts {
class DeviceList;
class UrlBox;
}  // namespace halvane::ui::parts

namespace halvane::ui::pages::settings {

class AccessControl;
class AccessLogCard;

// The settings device tab: this computer's MCP address with its expiry, reconnecting this
// computer and resetting the address behind a question, the account's computers, and, while
// this computer is registered, the access-control and access-log cards. The device record is
// read again after every status the Store applies, unless a reset or reconnect runs.
class DeviceSection : public QWidget {
  Q_OBJECT
 public:
  explicit DeviceSection(state::Store& store, QWidget* parent = nullptr);

  // One GET /v1/device; loads are not de-duplicated.
  void load_device();
  void on_rotate_click();
  void on_reconnect_click();
  // After the user confirmed.
  void rotate_address();
  void reconnect();
  // The address's end as the access policy gives it; none when it does not expire.
  void set_expires_at(std::optional<std::string> expires_at);

  bool busy() const { return busy_; }
  bool registered() const { return registered_; }
  const std::string& error() const { return error_; }
  const std::optional<std::string>& expires_at() const { return expires_at_; }
  parts::UrlBox* url_box() const { return url_box_; }
  parts::DeviceList* device_list() const { return device_list_; }
  AccessControl* access_control() const { return access_control_; }
  AccessLogCard* access_log() const { return access_log_; }

 private:
  struct Callouts {
    std::string error;
    std::optional<api::Notice> notice;
    bool operator==(const Callouts&) const = default;
  };

  void on_store_changed();
  void on_status_applied();
  void on_device_loaded(std::expected<api::DeviceInfo, api::ApiError> result);
  void set_url_box(const std::string& address);
  void drop_url_box();
  void on_rotated(std::expected<api::Rotated, api::ApiError> result);
  void on_reconnected(std::expected<api::DeviceRegistered, api::ApiError> result);
  // Creates both access cards afresh while registered, drops them otherwise.
  void build_cards();
  void drop_cards();
  void render();
  QWidget* render_callouts(const Callouts& m);

  state::Store* store_;
  std::string error_;
  std::optional<std::string> expires_at_;
  bool registered_;
  bool can_reset_address_ = true;
  bool account_address_supported_ = false;
  bool account_scope_ = false;
  bool busy_ = false;

  widgets::RenderScheduler renders_;
  QVBoxLayout* column_;
  QVBoxLayout* card_column_;
  parts::UrlBox* url_box_ = nullptr;
  parts::DeviceList* device_list_;
  AccessControl* access_control_ = nullptr;
  AccessLogCard* access_log_ = nullptr;
  widgets::ModelSection<Callouts> callouts_;
  widgets::ModelSection<AddressCardModel> card_tail_;
};

}  // namespace halvane::ui::pages::settings
