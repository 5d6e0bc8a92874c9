#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <expected>
#include <optional>

#include "api/devices.hpp"
#include "api/error.hpp"
#include "ui/pages/home/home_cards.hpp"
#include "ui/pages/home/home_lists.hpp"
#include "ui/pages/home/home_remote.hpp"
#include "ui/parts/url_box.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/model_section.hpp"
#include "ui/widgets/render_scheduler.hpp"

class QVBoxLayout;

namespace halvane::ui::parts {
class SelfTestPanel;
}  // namespace halvane::ui::parts

namespace halvane::ui::pages {

// The first page once this computer is signed in and registered: can assistants reach it, and
// what are they doing. Each part is a model read from the Store at each render, and is built
// again only when its model changed; the page keeps only its address box, the self-test, the
// permission switch and the message of its last failed action.
class Home : public QWidget {
  Q_OBJECT
 public:
  explicit Home(state::Store& store, QWidget* parent = nullptr);
  ~Home() override;

  // Reads this computer's device record, unless a read is under way.
  void load_device();

  void on_pause_click();
  void start_remote_toggle(bool resume);
  // `shown`: the value the switch showed when it was clicked.
  void on_allow_commands_click(bool shown);
  void set_allow_commands(bool value);
  void copy_new_address();

  const QString& error() const { return error_; }
  std::optional<bool> allow_commands() const { return allow_commands_; }
  parts::UrlBox* url_box() const { return url_box_; }
  parts::SelfTestPanel* self_test() const { return self_test_; }
  bool remote_busy() const { return remote_busy_; }

 private:
  void apply_device(std::expected<api::DeviceInfo, api::ApiError> result);
  void on_remote_toggled(std::expected<api::Json, api::ApiError> result, bool resume);
  void on_allow_commands_set(std::expected<bool, api::ApiError> result);
  void on_address_copied(std::expected<api::DeviceInfo, api::ApiError> result);

  void render();
  void render_remote_card(const state::StoreState& s);
  QWidget* render_remote_header(const RemoteHeaderModel& model);
  QWidget* render_allow_commands(std::optional<bool> allowed);
  HomeLinks links();

  state::Store* store_;
  QString error_;
  parts::SelfTestPanel* self_test_;
  QPointer<parts::UrlBox> url_box_;
  bool device_loaded_ = false;
  bool account_address_supported_ = false;
  bool device_loading_ = false;
  bool remote_busy_ = false;
  std::optional<bool> allow_commands_;

  widgets::RenderScheduler renders_;
  HomeLinks links_;
  QVBoxLayout* column_;
  widgets::ModelSection<QString> error_section_;
  widgets::ModelSection<std::optional<text::ConnectionDetail>> stopped_section_;
  widgets::ModelSection<std::optional<std::string>> address_notice_section_;

  RemoteCard* remote_card_;
  QVBoxLayout* remote_column_;
  widgets::ModelSection<RemoteHeaderModel> remote_header_;
  // Holds the address box, or the hint that stands in for it.
  QWidget* address_area_;
  widgets::ModelSection<AddressHint> address_hint_;
  widgets::ModelSection<SelfTestModel> self_test_section_;
  widgets::ModelSection<std::optional<bool>> allow_commands_section_;

  Counters* counters_;
  RecentCallsCard* calls_card_;
  RecentJobsCard* jobs_card_;
};

}  // namespace halvane::ui::pages
