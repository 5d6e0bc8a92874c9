// The Store's update offer: the start-up check, the on-demand check, the download with its
// progress, the staging and the hand-over to the host.
#include <QPointer>
#include <chrono>
#include <utility>

#include "ui/runtime.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/state/store.hpp"

namespace halvane::ui::state {
namespace {
constexpr std::chrono::seconds kStartupCheckDelay{3};
constexpr std::int64_t kPostponedSeconds = 12 * 60 * 60;

std::int64_t now_seconds() { return Runtime::current().clock().wall_ms() / 1000; }

// The user postponed this very version less than 12 hours ago. A time in the future, or one too
// far off to subtract, does not count.
bool postponed(const Prefs& prefs, const std::string& version, std::int64_t now_s) {
  if (!prefs.update_later || prefs.update_later->first != version) return false;
  std::int64_t age = 0;
  if (__builtin_sub_overflow(now_s, prefs.update_later->second, &age)) return false;
  // With a postponement at second 1000, second 44199 gives age 43199 and still counts; at 44200
  // the age reaches 43200 and the offer is shown again.
  return age >= 0 && age < kPostponedSeconds;
}

QString qs(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

void Store::startup_update_check() {
  Runtime::current().scheduler().after(kStartupCheckDelay, this, [this] {
    spawn_request(
        this, [updater = links_.updater] { return updater->fetch_feed(); },
        [](Store& store, update::FeedResult result) {
          store.apply_startup_update(std::move(result));
        });
  });
}

// Fetches the same feed as the start-up check, but its reply handler shows failures and starts
// downloading a found version without asking.
void Store::check_update() {
  spawn_request(
      this, [updater = links_.updater] { return updater->fetch_feed(); },
      [](Store& store, update::FeedResult result) { store.apply_update_offer(std::move(result)); });
}

// While this is true, the reply handlers and download_update leave the offer and the download
// state alone. Idle and Failed are not busy, so a failed update can be tried again.
bool Store::update_busy() const {
  return std::holds_alternative<download::Downloading>(state_.download) ||
         std::holds_alternative<download::Installing>(state_.download);
}

void Store::apply_startup_update(update::FeedResult result) {
  // The start-up check is silent when it fails.
  if (!result || update_busy()) return;
  // The result has three outcomes: an error, success without an offer, and success with one. Here
  // the feed answered but had nothing to offer.
  if (!*result) {
    state_.update_current = true;
    emit changed();
    return;
  }
  // Worked out before the next line moves the offer away. A postponed version is still stored as
  // the offer; only the dialog stays closed.
  const bool later = postponed(state_.prefs, (*result)->version, now_seconds());
  state_.update_offer = std::move(**result);
  state_.download = download::Idle{};
  if (!later) state_.update_modal_open = true;
  emit changed();
}

void Store::apply_update_offer(update::FeedResult result) {
  // Checked when the reply arrives, not when the check starts, since a download may have begun in
  // between.
  if (update_busy()) return;
  if (!result) {
    state_.download = download::Failed{qs(result.error())};
    emit changed();
    return;
  }
  if (!*result) {
    state_.update_modal_open = false;
    state_.download = download::Idle{};
    emit changed();
    return;
  }
  state_.update_offer = std::move(**result);
  state_.download = download::Idle{};
  // No emit is needed here: download_update emits changed() once the state is Downloading.
  download_update();
}

// Stores an offer that is already at hand and opens the dialog; unlike apply_update_offer it does
// not start the download.
void Store::take_update_offer(update::UpdateOffer offer) {
  if (update_busy()) return;
  state_.update_offer = std::move(offer);
  state_.download = download::Idle{};
  state_.update_modal_open = true;
  emit changed();
}

void Store::download_update() {
  if (!state_.update_offer || update_busy()) return;
  const auto now = Runtime::current().clock().mono();
  // Set before the request is spawned, so a second call meanwhile returns at the busy check above.
  state_.download = download::Downloading{std::nullopt, 0, now, now};
  emit changed();
  // Progress comes back through the dispatcher and is dropped once the Store is gone.
  update::ProgressSink progress = [ui = Runtime::current().ui(), store = QPointer<Store>(this)](
                                      const update::DownloadProgress& p) {
    (void)ui->post([store, p] {
      // The pointer is tested when the posted call runs on the UI thread, not on the downloading
      // thread, so the Store cannot go between test and use.
      if (Store* s = store.data()) s->apply_download_progress(p);
    });
  };
  // Download and staging run as one background job on a copy of the offer, so a change to the
  // stored offer cannot mix versions. A download error skips staging and reaches the same reply
  // handler.
  spawn_request(
      this,
      [updater = links_.updater, offer = *state_.update_offer,
       progress = std::move(progress)]() -> std::expected<std::filesystem::path, std::string> {
        auto installer = updater->download(offer, progress);
        if (!installer) return std::unexpected(installer.error());
        return updater->stage(*installer, offer.version);
      },
      [](Store& store, std::expected<std::filesystem::path, std::string> result) {
        store.apply_update_download(std::move(result));
      });
}

void Store::apply_download_progress(const update::DownloadProgress& progress) {
  auto* downloading = std::get_if<download::Downloading>(&state_.download);
  // Progress posted earlier can arrive after the download has ended or failed; it must not disturb
  // the newer state.
  if (!downloading) return;
  downloading->total = progress.expected;
  downloading->received = progress.received;
  downloading->last_progress = Runtime::current().clock().mono();
  emit changed();
}

void Store::apply_update_download(std::expected<std::filesystem::path, std::string> result) {
  if (!result) {
    state_.download = download::Failed{qs(result.error())};
    emit changed();
    return;
  }
  // Installing still counts as busy, so no other offer can replace this one. The release notes go
  // to the prefs before the host is asked to install.
  state_.download = download::Installing{};
  if (state_.update_offer) {
    state_.prefs.pending_notes =
        std::pair(state_.update_offer->version, state_.update_offer->notes.value_or(""));
    save_prefs();
  }
  emit changed();
  request_update_install(std::move(*result));
}

void Store::request_update_install(std::filesystem::path staged) {
  spawn_request(
      this,
      [updater = links_.updater, staged = std::move(staged)] {
        return updater->request_install(staged);
      },
      [](Store& store, std::expected<void, std::string> result) {
        // Success leaves the state at Installing; only a failure ends it, and Failed allows
        // another attempt.
        if (result) return;
        store.state_.download = download::Failed{qs(result.error())};
        emit store.changed();
      });
}

}  // namespace halvane::ui::state
