#pragma once

#include <QString>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/account.hpp"
#include "api/devices.hpp"
#include "api/error.hpp"
#include "api/json.hpp"
#include "ui/state/device_list_event.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/keyed_rows.hpp"
#include "ui/widgets/model_section.hpp"
#include "ui/widgets/render_scheduler.hpp"

namespace halvane::ui::parts {

// Where the list is embedded: the settings device tab, or the first-run device step while every
// slot of the account is taken (deleting may be refused) or the account may register none.
enum class DeviceListMode : std::uint8_t { InSettings = 0, DevicesFull = 1, NoDeviceSlots = 2 };

// Possible duplicates first, the core's order otherwise.
std::vector<api::DeviceItem> ordered_devices(std::vector<api::DeviceItem> devices);
// False only where deleting would use up the last computer change of the 30 days, so that this
// computer could not be registered afterwards.
bool delete_allowed(DeviceListMode mode, const std::optional<api::Account>& account);
// "我的设备", with the count once loaded, and the limit when the account has one.
std::string device_list_title(const std::optional<std::size_t>& count,
                              const std::optional<api::Account>& account);
// Only the lower-case words are known.
std::string os_name(api::ClientOs os);
// The preview's three computers, last seen relative to `now_ms`.
std::vector<api::DeviceItem> sample_devices(std::int64_t now_ms);

// One computer's row as shown.
struct DeviceRowModel {
  std::size_t position = 0;
  api::DeviceItem item;
  std::string detail;
  std::optional<std::string> projects;
  bool deletable = false;
  bool delete_active = false;
  bool operator==(const DeviceRowModel&) const = default;
};

// The account's computers, loaded by the list itself, each with a delete button behind a
// confirmation. The owner hears of loads, failures and deletions through `listEvent`.
class DeviceList : public QWidget {
  Q_OBJECT
 public:
  DeviceList(state::Store& store, DeviceListMode mode, QWidget* parent = nullptr);
  // Shows `samples` and sends nothing.
  DeviceList(state::Store& store, DeviceListMode mode, std::vector<api::DeviceItem> samples,
             QWidget* parent = nullptr);

  // This computer's record and the account's computers, both at once; not de-duplicated.
  void reload();
  void on_delete_click(const api::DeviceItem& item);
  // After the user confirmed.
  void delete_device(std::string id, std::string name, bool this_device);

  DeviceListMode mode() const { return mode_; }
  const std::string& error() const { return error_; }
  bool deleting() const { return deleting_; }
  const std::optional<std::vector<api::DeviceItem>>& devices() const { return devices_; }

 signals:
  void listEvent(const halvane::ui::state::DeviceListEvent& event);

 private:
  void build();
  void on_devices(std::expected<std::vector<api::DeviceItem>, api::ApiError> result);
  void on_deleted(std::string id, std::string name, bool this_device,
                  std::expected<api::Json, api::ApiError> result);
  void render();
  std::vector<widgets::KeyedRows<DeviceRowModel>::Row> row_models() const;
  QWidget* render_row(const DeviceRowModel& model);

  struct ErrorModel {
    std::string error;
    bool retry = false;
    bool operator==(const ErrorModel&) const = default;
  };
  struct BodyModel {
    bool loaded = false;
    bool empty = false;
    bool operator==(const BodyModel&) const = default;
  };
  struct HintsModel {
    bool duplicate_hint = false;
    std::optional<std::pair<std::int64_t, std::int64_t>> rebind;
    bool operator==(const HintsModel&) const = default;
  };

  state::Store* store_;
  DeviceListMode mode_;
  bool preview_ = false;
  std::string error_;
  std::optional<std::vector<api::DeviceItem>> devices_;
  bool load_failed_ = false;
  bool deleting_ = false;
  bool account_scope_ = false;

  widgets::RenderScheduler renders_;
  QVBoxLayout* column_ = nullptr;
  widgets::ModelSection<std::string> title_;
  widgets::ModelSection<ErrorModel> error_section_;
  widgets::ModelSection<BodyModel> body_;
  QWidget* rows_box_ = nullptr;
  std::unique_ptr<widgets::KeyedRows<DeviceRowModel>> rows_;
  widgets::ModelSection<HintsModel> hints_;
};

}  // namespace halvane::ui::parts
