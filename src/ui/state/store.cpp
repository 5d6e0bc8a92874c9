/*
 * Keeps the state that views render and announces changes through changed(). Operations edit
 * state_, save the preferences if they touched them, then emit, so a view reads a finished change.
 * The short constructor loads the preferences and detects an update; the full one builds on it and
 * starts the activity feed, the tick and the update check. Toasts and confirm prompts live in the
 * state until a timer or an answer removes them.
 */
#include "ui/state/store.hpp"

#include <utility>

#include "base/unicode.hpp"
#include "product.hpp"
#include "text/version.hpp"
#include "ui/runtime.hpp"
#include "ui/state/activity_poller.hpp"

namespace halvane::ui::state {
namespace {

// The notes saved before an update are shown only by the version they were written for.
std::optional<std::string> notes_for(
    const std::optional<std::pair<std::string, std::string>>& pending, std::string_view version) {
  // Notes saved for 2.1 are dropped when 2.0 is still running, for example after an update that
  // did not go through.
  if (!pending || pending->first != version) return std::nullopt;
  if (text::trim_white_space(pending->second).empty()) return std::nullopt;
  return pending->second;
}

}  // namespace

// The saved version is swapped for the running one before anything is compared, as it is the only
// trace of what ran before. The pending notes are taken out too, shown or not, so they appear at
// most once. An empty saved version means none was recorded, and no update is announced.
Store::Store(PrefsFile prefs_file, QObject* parent)
    : QObject(parent), prefs_file_(std::move(prefs_file)), links_(offline_store_links()) {
  const std::string running(product::kVersion);
  state_.prefs = prefs_file_.load();
  const std::string previous = std::exchange(state_.prefs.last_version, running);
  const auto notes = std::exchange(state_.prefs.pending_notes, std::nullopt);
  // Written only when something changed, so an ordinary start leaves the file alone.
  if (previous != running || notes) save_prefs();
  if (!previous.empty() && text::parse_version(previous, running)) {
    state_.just_updated = JustUpdated{running, notes_for(notes, running)};
  }
  state_.now_ms = Runtime::current().clock().wall_ms();
}

Store::Store(PrefsFile prefs_file, StoreLinks links, QObject* parent)
    : Store(std::move(prefs_file), parent) {
  // The real links replace the offline ones before the poll thread, the tick and the update check
  // start, because those use them.
  links_ = std::move(links);
  activity_ = std::make_shared<ActivityChannel>(
      Runtime::current().ui(),
      [this](ActivityMessage message) { apply_call_page(std::move(message)); });
  start_activity_poll_thread(links_.core, links_.sleep, activity_);
  schedule_tick(std::chrono::milliseconds(0));
  startup_update_check();
}

Store::~Store() {
  // The channel's callback holds `this`, so it is closed before any member goes. It is null in a
  // Store built without links.
  if (activity_) activity_->close();
  // The dialog in the slot works on this Store; it must not outlive it.
  delete state_.modal.data();
}

void Store::open_settings(SettingsTab tab) {
  state_.page = PageKind::Settings;
  state_.settings_tab = tab;
  emit changed();
}

void Store::navigate(PageKind page, std::optional<SettingsTab> tab) {
  const auto& status = state_.status;
  if (!status || !status->logged_in || !status->device_registered) return;
  go_to(page, tab);
}

void Store::go_to(PageKind page, std::optional<SettingsTab> tab) {
  state_.page = page;
  if (tab) state_.settings_tab = *tab;
  emit changed();
}

void Store::open_job(std::string job_id) {
  state_.open_job = std::move(job_id);
  state_.activity_tab = ActivityTab::Jobs;
  state_.page = PageKind::Activity;
  emit changed();
}

// The slot is emptied as it is read, so a second call returns none and the job opens once.
std::optional<std::string> Store::take_open_job() { return std::exchange(state_.open_job, {}); }

void Store::select_page(PageKind page) {
  state_.page = page;
  emit changed();
}

void Store::open_activity_calls() {
  state_.activity_tab = ActivityTab::Calls;
  state_.page = PageKind::Activity;
  emit changed();
}

void Store::open_activity_jobs() {
  state_.activity_tab = ActivityTab::Jobs;
  state_.page = PageKind::Activity;
  emit changed();
}

void Store::count_escape() {
  ++state_.escape_count;
  emit changed();
}

void Store::show_update_dialog() {
  state_.update_modal_open = true;
  emit changed();
}

void Store::hide_update_bar() {
  state_.update_bar_hidden = true;
  emit changed();
}

void Store::dismiss_just_updated() {
  state_.just_updated.reset();
  emit changed();
}

void Store::dismiss_address_notice() {
  // Hidden at once, without waiting for the core. The flag survives statuses that still carry the
  // address notice, and clears when the notice is gone or another kind replaces it.
  state_.address_notice_dismissed = true;
  emit changed();
  ack_notice(std::string(api::kAddressChangedNotice));
}

void Store::dismiss_announcement(const std::string& text) {
  state_.prefs.announcement_dismissed = text;
  save_prefs();
  emit changed();
}

void Store::open_modal(QWidget* view) {
  // Passing the dialog already in the slot keeps it alive. An earlier one is deleted later rather
  // than now, since its own code may be what called this.
  if (QWidget* earlier = state_.modal.data(); earlier && earlier != view) earlier->deleteLater();
  state_.modal = view;
  state_.modal_busy = false;
  emit changed();
}

void Store::close_modal() {
  if (QWidget* view = state_.modal.data()) view->deleteLater();
  state_.modal = nullptr;
  state_.modal_busy = false;
  emit changed();
}

void Store::close_modal_and_refresh() {
  close_modal();
  refresh_status();
}

void Store::set_modal_busy(bool busy) {
  state_.modal_busy = busy;
  emit changed();
}

void Store::set_theme(style::ThemeMode mode) {
  state_.prefs.theme = std::string(style::theme_mode_text(mode));
  save_prefs();
  emit changed();
}

void Store::toggle_sidebar() {
  state_.prefs.sidebar_collapsed = !state_.prefs.sidebar_collapsed;
  save_prefs();
  emit changed();
}

// Without an offer only the dialog closes and the download state resets; nothing is saved.
void Store::postpone_update() {
  if (update_busy()) return;
  if (state_.update_offer) {
    const std::int64_t now_s = Runtime::current().clock().wall_ms() / 1000;
    state_.prefs.update_later = std::pair(state_.update_offer->version, now_s);
    save_prefs();
  }
  state_.update_modal_open = false;
  state_.download = download::Idle{};
  emit changed();
}

void Store::push_toast(QString text, ToastKind kind) {
  const std::uint64_t id = ++state_.toast_seq;
  // A fifth toast pushes out the oldest.
  if (state_.toasts.size() >= kMaxToasts) state_.toasts.pop_front();
  state_.toasts.push_back(Toast{std::move(text), id, kind});
  emit changed();
  // The timer keeps the id, not a position, because positions shift as toasts leave. If the toast
  // was already pushed out, the id matches nothing and no other toast is removed.
  Runtime::current().scheduler().after(toast_lifetime(kind), this,
                                       [this, id] { remove_toast(id); });
}

void Store::remove_toast(std::uint64_t id) {
  std::erase_if(state_.toasts, [id](const Toast& t) { return t.id == id; });
  // Also when newer toasts pushed it out already: views re-render on the timer either way.
  emit changed();
}

ConfirmAnswer Store::confirm(QString title, QString body, QString label, bool danger) {
  // Whoever waits on the earlier prompt gets its "no" before the prompt is replaced, so that wait
  // does not stay open.
  if (state_.confirm) state_.confirm->reply.send(false);
  state_.confirm.emplace(
      ConfirmPrompt{std::move(title), std::move(body), std::move(label), danger, {}});
  emit changed();
  return state_.confirm->reply.answer_end();
}

void Store::answer_confirm_yes() { answer_confirm(true); }

void Store::answer_confirm_no() { answer_confirm(false); }

void Store::answer_confirm(bool yes) {
  if (!state_.confirm) return;
  // Moved out and cleared before the answer is sent, so code that runs on the answer finds the
  // slot free and can ask again. A second answer finds no prompt and does nothing.
  ConfirmPrompt prompt = std::move(*state_.confirm);
  state_.confirm.reset();
  prompt.reply.send(yes);
  emit changed();
}

void Store::note_registration_sent(std::uint64_t auth_revision) {
  state_.registration_sent = auth_revision;
  emit changed();
}

void Store::note_registration_failed() {
  state_.registration_sent.reset();
  emit changed();
}

void Store::set_onboarding_hold(OnboardingHold hold) {
  // The hold takes over from the sent mark within one notification, so views do not see a moment
  // with neither.
  state_.registration_sent.reset();
  state_.onboarding_hold = std::move(hold);
  emit changed();
}

void Store::finish_onboarding() {
  state_.onboarding_hold.reset();
  state_.page = PageKind::Projects;
  emit changed();
}

void Store::save_prefs() { prefs_file_.save(state_.prefs); }

}  // namespace halvane::ui::state
