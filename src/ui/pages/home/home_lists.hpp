#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/pages/home/home_cards.hpp"
#include "ui/parts/compact_row.hpp"
#include "ui/state/store.hpp"
#include "ui/widgets/box.hpp"
#include "ui/widgets/keyed_rows.hpp"
#include "ui/widgets/model_section.hpp"

// The home page's two lists, the recent calls and the recent jobs: each card stays, and its rows
// are kept by id and updated in place as the Store's state moves on.
namespace halvane::ui::pages {

// What a list card shows in place of rows.
enum class ListPlaceholder : std::uint8_t { None, Loading, Empty };

struct RecentCallsModel {
  bool feed_error = false;
  ListPlaceholder placeholder = ListPlaceholder::Loading;
  std::vector<parts::CompactCallModel> rows;
  bool operator==(const RecentCallsModel&) const = default;
};

RecentCallsModel recent_calls_model(const state::StoreState& s);

// "home-calls": the newest six calls that are not bookkeeping calls.
class RecentCallsCard : public widgets::Box {
  Q_OBJECT
 public:
  explicit RecentCallsCard(HomeLinks links);
  void show_model(const RecentCallsModel& model);

 private:
  HomeLinks links_;
  widgets::ModelSection<bool> title_;
  widgets::ModelSection<ListPlaceholder> placeholder_;
  widgets::Box* list_;
  widgets::KeyedRows<parts::CompactCallModel> rows_;
};

// What one row of the recent jobs shows.
struct JobRowModel {
  std::string job_id;
  std::string status;
  std::optional<std::string> summary;
  std::optional<std::string> kind;
  // Project and kind, then how long it ran and when it started.
  std::string place;
  std::string timing;
  bool first = false;
  bool operator==(const JobRowModel&) const = default;
};

struct RecentJobsModel {
  ListPlaceholder placeholder = ListPlaceholder::Loading;
  std::vector<JobRowModel> rows;
  bool operator==(const RecentJobsModel&) const = default;
};

RecentJobsModel recent_jobs_model(const state::StoreState& s);

// "home-jobs": the newest five jobs, each a link to its detail ("home-job-<id>").
class RecentJobsCard : public widgets::Box {
  Q_OBJECT
 public:
  explicit RecentJobsCard(HomeLinks links);
  void show_model(const RecentJobsModel& model);

 private:
  HomeLinks links_;
  widgets::ModelSection<ListPlaceholder> placeholder_;
  widgets::Box* list_;
  widgets::KeyedRows<JobRowModel> rows_;
};

}  // namespace halvane::ui::pages
