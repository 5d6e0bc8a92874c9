#pragma once

#include <QAbstractButton>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "api/status.hpp"
#include "text/connection.hpp"
#include "ui/pages/home/home_stats.hpp"
#include "ui/state/store.hpp"
#include "ui/style/icon.hpp"
#include "ui/widgets/box.hpp"

class QLabel;

namespace widgets {
class ElidedLabel;
}  // namespace widgets

// The home page's callouts and counters, each a model read from the Store's state and a render
// function from that model.
namespace halvane::ui::pages {

// Where the page's links and buttons lead; the page fills them in.
struct HomeLinks {
  std::function<void()> open_calls;
  std::function<void()> open_jobs;
  std::function<void(std::string)> open_job;
  std::function<void()> open_projects;
  std::function<void()> open_account;
  std::function<void()> retry;
  std::function<void()> copy_address;
  std::function<void()> ack_address;
};

// A counter: a button for assistive technology, named "<value> · <sub-text>".
class StatCard : public QAbstractButton {
  Q_OBJECT
 public:
  StatCard(const QString& id, const QString& label, style::Icon icon);
  void show_stat(const StatValue& stat);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  widgets::BoxLook look_;
  QLabel* value_;
  widgets::ElidedLabel* sub_;
};

// The white card that holds the recent calls and jobs.
widgets::BoxLook home_card_look();

// The stopped tunnel's explanation; none unless the tunnel stopped.
std::optional<text::ConnectionDetail> connection_callout_model(
    const std::optional<api::Status>& status);
QWidget* render_connection_callout(const std::optional<text::ConnectionDetail>& model,
                                   const HomeLinks& links);

// The text of an address-changed notice that waits for the user; none otherwise.
std::optional<std::string> address_callout_model(const state::StoreState& s);
QWidget* render_address_callout(const std::optional<std::string>& model, const HomeLinks& links);

struct CountersModel {
  StatValue calls, jobs, projects;
  bool operator==(const CountersModel&) const = default;
};

CountersModel counters_model(const state::StoreState& s);

// The three counters side by side; a change of figures changes their texts in place.
class Counters : public QWidget {
  Q_OBJECT
 public:
  explicit Counters(const HomeLinks& links);
  void show_model(const CountersModel& model);

 private:
  StatCard* calls_;
  StatCard* jobs_;
  StatCard* projects_;
  std::optional<CountersModel> shown_;
};

}  // namespace halvane::ui::pages
