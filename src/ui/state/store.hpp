#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/account.hpp"
#include "api/activity.hpp"
#include "api/notifications.hpp"
#include "api/projects.hpp"
#include "api/status.hpp"
#include "ui/state/activity_feed.hpp"
#include "ui/state/confirm_answer.hpp"
#include "ui/state/confirm_prompt.hpp"
#include "ui/state/download_state.hpp"
#include "ui/state/navigation.hpp"
#include "ui/state/onboarding_hold.hpp"
#include "ui/state/prefs.hpp"
#include "ui/state/prefs_file.hpp"
#include "ui/state/store_links.hpp"
#include "ui/state/toast.hpp"
#include "ui/style/theme.hpp"
#include "update/update_offer.hpp"

namespace halvane::ui::state {

class ActivityChannel;

// This run is the first of a newer version; the shell shows a notice with the notes.
struct JustUpdated {
  std::string version;
  std::optional<std::string> notes;
};

// What the window shows, read by views while they render. Only the Store writes it.
struct StoreState {
  // The last status reply; none until the first one arrives.
  std::optional<api::Status> status;
  bool status_in_flight = false;
  bool status_failed = false;
  // A status request has succeeded since start.
  bool status_seen = false;
  std::optional<std::uint64_t> last_notice_seq;
  bool address_notice_dismissed = false;
  // The signed-in account; emptied on every sign-in change.
  std::optional<api::Account> account;
  // The user text of the last failed account request.
  std::optional<std::string> account_error;
  // An account request is expected or in flight.
  bool account_loading = false;
  // Each account request and each sign-in change adds one; a reply started under another
  // number is stale.
  std::uint64_t account_seq = 0;

  // None until the first reply, and again after signing out.
  std::optional<std::vector<api::ActivityJob>> jobs;
  std::string jobs_error;
  bool jobs_in_flight = false;
  std::optional<std::vector<api::Project>> projects;
  // Raised whenever a different project list is stored.
  std::uint64_t projects_revision = 0;
  bool projects_in_flight = false;
  // Re-requests of a known but empty project list; at most 20.
  std::uint8_t project_retries = 0;
  // The service-wide settings: announcement, minimum client version, sign-up policy.
  std::optional<api::PublicConfig> public_config;

  // Newest first, at most 300.
  std::vector<api::CallEvent> events;
  std::optional<std::uint64_t> activity_epoch;
  // Running calls, automatic ones not counted.
  std::uint64_t running_calls = 0;
  bool activity_loaded = false;
  // The feed failed since the last page that was applied.
  bool activity_error = false;

  // The newer version the last check found.
  std::optional<update::UpdateOffer> update_offer;
  DownloadState download = download::Idle{};
  bool update_modal_open = false;
  bool update_bar_hidden = false;
  bool update_current = false;
  std::optional<JustUpdated> just_updated;

  Prefs prefs;
  // Oldest first, at most four.
  std::deque<Toast> toasts;
  std::uint64_t toast_seq = 0;
  std::optional<ConfirmPrompt> confirm;

  PageKind page = PageKind::Home;
  SettingsTab settings_tab = SettingsTab::Account;
  ActivityTab activity_tab = ActivityTab::Calls;
  std::optional<std::string> open_job;
  // A dialog above the page; the shell places it in its overlay. The Store owns it: closing
  // it, or the Store's end, deletes it.
  QPointer<QWidget> modal;
  // The dialog waits for a request and must not be closed by Escape.
  bool modal_busy = false;
  // Escape with nothing for the shell to close; views close their own popups when it changes.
  std::uint64_t escape_count = 0;
  // While held, the window stays on the first-run flow's last step.
  std::optional<OnboardingHold> onboarding_hold;
  // The auth revision of a registration the first-run flow sent and whose reply has not come:
  // a status that reports the computer registered first must not show the pages meanwhile.
  std::optional<std::uint64_t> registration_sent;

  std::uint64_t tick_count = 0;
  std::int64_t now_ms = 0;
};

// The UI process's one state entity. Every operation that changes what views show ends with
// one `changed()`, after all its field changes. UI thread only.
class Store final : public QObject {
  Q_OBJECT

 public:
  static constexpr std::size_t kMaxToasts = 4;

  // Reads the preferences and does the version bookkeeping, then comes alive: the activity
  // poll thread starts, and the first tick runs as soon as the UI thread is free. Needs the
  // installed Runtime.
  Store(PrefsFile prefs_file, StoreLinks links, QObject* parent = nullptr);
  // A Store that neither ticks nor polls, for views shown without a core: its requests fail as
  // if the core were not running.
  explicit Store(PrefsFile prefs_file, QObject* parent = nullptr);
  ~Store() override;

  const StoreState& state() const { return state_; }

  // Navigation.
  void open_settings(SettingsTab tab);
  // Only while signed in and registered; without a tab the settings tab stays as it is.
  void navigate(PageKind page, std::optional<SettingsTab> tab);
  void open_job(std::string job_id);
  // Hands the job left for the jobs panel over to it, without a notification.
  std::optional<std::string> take_open_job();
  // The palette's choice: `page`, and `tab` when given; unchecked, as the palette is offered
  // only while the pages show.
  void go_to(PageKind page, std::optional<SettingsTab> tab);
  // The sidebar's choice; unchecked, as the sidebar exists only beside the pages.
  void select_page(PageKind page);
  // Links of the pages to the activity page's two tabs.
  void open_activity_calls();
  void open_activity_jobs();
  void count_escape();

  // Banners and dialogs.
  void show_update_dialog();
  void hide_update_bar();
  void dismiss_just_updated();
  void dismiss_address_notice();
  void dismiss_announcement(const std::string& text);
  // The Store owns the dialog until the shell takes it into its overlay.
  void open_modal(QWidget* view);
  void close_modal();
  void set_modal_busy(bool busy);
  // A dialog whose request changed the account: the status is read again at once.
  void close_modal_and_refresh();

  // Preferences.
  void set_theme(style::ThemeMode mode);
  void toggle_sidebar();
  void postpone_update();

  // Feedback.
  void push_toast(QString text, ToastKind kind);
  // A pending prompt is answered "no" and replaced.
  ConfirmAnswer confirm(QString title, QString body, QString label, bool danger);
  void answer_confirm_yes();
  void answer_confirm_no();

  // First-run flow: from the registration sent to its reply, the window stays on the flow.
  void note_registration_sent(std::uint64_t auth_revision);
  void note_registration_failed();
  // First-run flow: registration done, the window stays on its last step until it is entered.
  void set_onboarding_hold(OnboardingHold hold);
  // Drops the hold and shows the projects.
  void finish_onboarding();
  // An update check found `offer`: the dialog opens on it, unless an update downloads or
  // installs.
  void take_update_offer(update::UpdateOffer offer);

  // Updates. A download or an installation under way is never disturbed: a second download does
  // not start, and a check that ends meanwhile changes nothing.
  // Checks the feed; an offer found is downloaded at once, a failure shown in the dialog.
  void check_update();
  // Downloads, checks and stages the held offer, then hands it to the host.
  void download_update();
  // The updater, for a view's own check of the feed that leaves the Store's offer alone.
  std::shared_ptr<UpdateLink> update_link() const { return links_.updater; }

  // The one-second tick: starts the reads that are due and keeps relative times fresh.
  void tick();

  // Requests of the Store's own; each applies its reply here later, on the UI thread.
  void refresh_status();
  void refresh_jobs();
  // Only while signed in.
  void refresh_account();
  void refresh_projects();
  // A page's own read of the project list, shared with every view without raising
  // `projects_revision`: the page that read it does not take it back as a change.
  void share_projects(std::vector<api::Project> list);
  // Then the status is read again, whatever the core answered.
  void ack_notice(std::string kind);
  void bind_device();
  void clear_calls();

  // The apply steps of the status read and of the activity feed.
  void apply_status(std::expected<api::Status, api::ApiError> reply);
  void apply_call_page(ActivityMessage message);

 signals:
  void changed();
  void status_applied();

 private:
  void save_prefs();
  void remove_toast(std::uint64_t id);
  void answer_confirm(bool yes);
  void schedule_tick(std::chrono::milliseconds delay);
  bool tick_wants_render(std::uint64_t n) const;
  void read_public_config();
  void apply_account(std::expected<api::Account, api::ApiError> reply, std::uint64_t seq,
                     std::uint64_t revision);
  void apply_projects(std::expected<api::ProjectList, api::ApiError> reply);
  void apply_notice(const api::Notice& notice);
  void tell_host(std::string text);
  void startup_update_check();
  bool update_busy() const;
  void apply_startup_update(update::FeedResult result);
  void apply_update_offer(update::FeedResult result);
  void apply_download_progress(const update::DownloadProgress& progress);
  void apply_update_download(std::expected<std::filesystem::path, std::string> result);
  void request_update_install(std::filesystem::path staged);

  StoreState state_;
  PrefsFile prefs_file_;
  StoreLinks links_;
  std::shared_ptr<ActivityChannel> activity_;
};

}  // namespace halvane::ui::state
