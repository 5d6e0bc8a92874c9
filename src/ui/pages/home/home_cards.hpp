#pragma once

#include <QAbstractButton>
#include <QString>
#include <functional>
#include <string>

#include "api/status.hpp"
#include "ui/pages/home/home_stats.hpp"
#include "ui/state/store.hpp"
#include "ui/style/icon.hpp"
#include "ui/widgets/box.hpp"

// The home page's parts below the remote-access card, built from the Store's state.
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
  StatCard(const QString& id, const QString& label, style::Icon icon, const StatValue& stat);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  widgets::BoxLook look_;
};

// The white card that holds the recent calls and jobs.
widgets::Box* home_card();

// None unless the tunnel stopped.
QWidget* connection_callout(const std::optional<api::Status>& status, const HomeLinks& links);
// None unless an address-changed notice waits for the user.
QWidget* address_callout(const state::StoreState& s, const HomeLinks& links);

QWidget* counters_row(const state::StoreState& s, const HomeLinks& links);
QWidget* recent_calls_card(const state::StoreState& s, const HomeLinks& links);
QWidget* recent_jobs_card(const state::StoreState& s, const HomeLinks& links);

}  // namespace halvane::ui::pages
