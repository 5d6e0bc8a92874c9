#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/pages/onboarding/device_step_state.hpp"
#include "ui/parts/device_list.hpp"
#include "ui/state/device_list_event.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/model_section.hpp"
#include "ui/widgets/render_scheduler.hpp"

class QLabel;

namespace halvane::ui::pages {

enum class DeviceStepBusy : std::uint8_t {
  Registering = 0,
  SwitchingAccount = 1,
  Checking = 2,
  Idle = 3
};

// Registers this computer with the signed-in account and, until that is possible, says why not:
// the core still checking, the check failed, or every device slot taken (with the account's
// computers to delete one). One request at a time; the screen follows the Store.
class DeviceStep : public QWidget {
  Q_OBJECT
 public:
  DeviceStep(state::Store& store, bool preview, QWidget* parent = nullptr);

  DeviceStepState state() const;
  void refresh();
  void register_device();
  void on_register_click();
  void bind();
  void switch_account();
  void set_preview_case(std::uint8_t preview_case);

  DeviceStepBusy busy() const { return busy_; }
  const std::string& error() const { return error_; }
  parts::DeviceList* device_list() const { return list_; }

 private:
  struct ScreenModel {
    DeviceStepState state;
    DeviceStepBusy busy = DeviceStepBusy::Idle;
    std::string error;
    std::uint8_t preview_case = 0;
    bool operator==(const ScreenModel&) const = default;
  };

  void on_list_event(const state::DeviceListEvent& event);
  void render();
  QWidget* render_screen(const ScreenModel& m);
  void add_form(QVBoxLayout* column, const ScreenModel& m, bool enabled, const char* help);
  QWidget* render_account_row(const ScreenModel& m);
  QWidget* render_preview_chips(std::uint8_t selected);

  state::Store* store_;
  bool preview_;
  std::string error_;
  bool register_pending_ = false;
  DeviceStepBusy busy_ = DeviceStepBusy::Idle;
  std::uint8_t preview_case_ = 0;
  std::optional<parts::DeviceListMode> list_mode_;
  QPointer<parts::DeviceList> list_;

  QLineEdit* name_input_;
  QWidget* name_field_;
  QLabel* name_help_;
  widgets::RenderScheduler renders_;
  QVBoxLayout* column_;
  widgets::ModelSection<ScreenModel> screen_;
};

}  // namespace halvane::ui::pages
