#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <expected>
#include <optional>

#include "api/devices.hpp"
#include "api/error.hpp"
#include "ui/pages/home/home_cards.hpp"
#include "ui/parts/url_box.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/render_scheduler.hpp"

class QVBoxLayout;

namespace halvane::ui::parts {
class SelfTestPanel;
}  // namespace halvane::ui::parts

namespace halvane::ui::pages {

// The first page once this computer is signed in and registered: can assistants reach it, and
// what are they doing. Almost everything is read from the Store at each render; the page keeps
// only its address box, the self-test, the permission switch and the message of its last failed
// action.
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
  // A part of the page that is built again only when what it shows changed.
  struct Section {
    QString key;
    QWidget* widget = nullptr;
  };

  void apply_device(std::expected<api::DeviceInfo, api::ApiError> result);
  void on_remote_toggled(std::expected<api::Json, api::ApiError> result, bool resume);
  void on_allow_commands_set(std::expected<bool, api::ApiError> result);
  void on_address_copied(std::expected<api::DeviceInfo, api::ApiError> result);

  void render();
  void place(Section& section, int index, const QString& key,
             const std::function<QWidget*()>& build);
  QString remote_card_key() const;
  QWidget* remote_card();
  QWidget* remote_actions(bool registered, bool paused);
  QWidget* address_area(bool registered);
  QWidget* allow_commands_row();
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
  std::uint64_t self_test_revision_ = 0;

  widgets::RenderScheduler renders_;
  QVBoxLayout* column_;
  Section error_section_, stopped_section_, address_section_, remote_section_, counters_section_,
      calls_section_, jobs_section_;
};

}  // namespace halvane::ui::pages
