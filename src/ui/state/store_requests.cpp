// The Store's tick and its own requests to the core.
#include <limits>

#include "api/request.hpp"
#include "ui/runtime.hpp"
#include "ui/state/request_chain.hpp"
#include "ui/state/store.hpp"

namespace halvane::ui::state {
namespace {

constexpr std::chrono::milliseconds kTickPeriod{1000};
// Within this age the newest call keeps its "just now" text moving every second.
constexpr std::int64_t kFreshCallMs = 60'000;
// Serves both as the limit of retries and as the "stop asking" mark that apply_projects sets once
// a list with entries arrives.
constexpr std::uint8_t kProjectRetries = 20;

// The core's clock is not ours: a time stamp far off either way must not overflow.
std::int64_t saturating_difference(std::int64_t a, std::int64_t b) {
  // On overflow the sign of b gives the direction: subtracting a negative number can only overflow
  // upwards. For example, 0 minus the smallest int64 gives the largest int64, and -2 minus the
  // largest gives the smallest.
  std::int64_t difference = 0;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b < 0 ? std::numeric_limits<std::int64_t>::max()
               : std::numeric_limits<std::int64_t>::min();
}

}  // namespace

// One call starts a chain that re-arms itself after each tick, so a second call would run a second
// chain beside the first.
void Store::schedule_tick(std::chrono::milliseconds delay) {
  // The next tick counts from the end of this one, and never outlives the Store.
  Runtime::current().scheduler().after(delay, this, [this] {
    tick();
    schedule_tick(kTickPeriod);
  });
}

// The remainders of n spread the work: status on ticks 0, 3, 6, jobs on 1, 4, 7, and project
// retries on 2, 5, 8. Requests only start here; their replies change the state later and emit
// changed() themselves.
void Store::tick() {
  const std::uint64_t n = state_.tick_count++;
  // Reading and clearing in one atomic step keeps a wish raised by another thread at this moment
  // from being lost.
  const bool refresh_wanted = api::status_refresh_wanted.exchange(false);
  // Points into state_, so it holds only as long as nothing replaces state_.status during this
  // tick.
  const api::Status* status = state_.status ? &*state_.status : nullptr;
  const bool binding = status && api::binding_in_progress(status->bind);
  const bool registered = status && status->device_registered;

  // While a binding is in progress the status is asked for on every tick instead of every third.
  if (binding || n % 3 == 0 || refresh_wanted) refresh_status();
  if (n % 3 == 1 && registered) refresh_jobs();
  if (status && n % 60 == 0 && n > 0 && status->logged_in) refresh_account();
  // Retries only a list that was fetched and came back empty. At one try per three ticks, 20 tries
  // take about a minute.
  if (n % 3 == 2 && registered && state_.project_retries < kProjectRetries && state_.projects &&
      state_.projects->empty()) {
    ++state_.project_retries;
    refresh_projects();
  }
  // A missing config is asked for every 30 ticks, a present one read again every 1800, about half
  // an hour. The remainder 2 leaves the very first tick free.
  if (status && ((!state_.public_config && n % 30 == 2) || n % 1800 == 2)) read_public_config();
  // Must be set before tick_wants_render, which measures the age of the newest call against it.
  state_.now_ms = Runtime::current().clock().wall_ms();
  if (tick_wants_render(n)) emit changed();
}

bool Store::tick_wants_render(std::uint64_t n) const {
  if (state_.jobs && std::ranges::any_of(*state_.jobs, [](const api::ActivityJob& job) {
        return api::job_is_live(job.status);
      }))
    return true;
  if (state_.running_calls > 0) return true;
  // Takes the front event as the newest. A call 55 seconds old still renders each tick, one 60
  // seconds old does not; a time stamp ahead of our clock gives a negative age and counts as
  // fresh.
  if (!state_.events.empty() &&
      saturating_difference(state_.now_ms, state_.events.front().ts_ms) < kFreshCallMs) {
    return true;
  }
  return n % 15 == 0 || std::holds_alternative<download::Downloading>(state_.download);
}

void Store::refresh_status() {
  spawn_once(
      state_.status_in_flight, this, [core = links_.core] { return core->get_status(); },
      [](Store& store, auto reply) { store.apply_status(std::move(reply)); });
}

void Store::refresh_jobs() {
  spawn_once(
      state_.jobs_in_flight, this, [core = links_.core] { return core->list_jobs(); },
      [](Store& store, std::expected<api::Jobs, api::ApiError> reply) {
        auto& s = store.state_;
        // Cleared on success and failure alike, since this flag is the in-flight guard handed to
        // spawn_once.
        s.jobs_in_flight = false;
        if (reply) {
          s.jobs = std::move(reply->jobs);
          s.jobs_error.clear();
        } else {
          // After a first failure the list becomes empty rather than absent; jobs from an earlier
          // success stay, next to the error text.
          if (!s.jobs) s.jobs.emplace();
          s.jobs_error = std::move(reply.error().message);
        }
        emit store.changed();
      });
}

void Store::refresh_account() {
  if (!state_.status || !state_.status->logged_in) return;
  // Each request takes a new number and notes the sign-in revision. With requests 4 and 5 under
  // way, apply_account drops reply 4 and takes only reply 5.
  const std::uint64_t seq = ++state_.account_seq;
  const std::uint64_t revision = state_.status->auth_revision;
  state_.account_loading = true;
  state_.account_error.reset();
  emit changed();
  spawn_request(
      this, [core = links_.core] { return core->get_account(); },
      [seq, revision](Store& store, auto reply) {
        store.apply_account(std::move(reply), seq, revision);
      });
}

void Store::apply_account(std::expected<api::Account, api::ApiError> reply, std::uint64_t seq,
                          std::uint64_t revision) {
  const auto& status = state_.status;
  // A reply from before a sign-in change, or overtaken by a newer request, belongs to no one.
  if (state_.account_seq != seq || !status || !status->logged_in ||
      status->auth_revision != revision) {
    return;
  }
  if (reply) {
    state_.account = std::move(*reply);
  } else {
    state_.account_error = std::move(reply.error().message);
  }
  state_.account_loading = false;
  emit changed();
}

void Store::refresh_projects() {
  spawn_once(
      state_.projects_in_flight, this, [core = links_.core] { return core->list_projects(); },
      [](Store& store, auto reply) { store.apply_projects(std::move(reply)); });
}

// A failed reply leaves the known list alone. The first empty list is still stored, because an
// unset optional differs from it, and that stored empty list is what lets tick retry.
void Store::apply_projects(std::expected<api::ProjectList, api::ApiError> reply) {
  state_.projects_in_flight = false;
  if (!reply) return;
  auto& list = reply->projects;
  if (!list.empty()) state_.project_retries = kProjectRetries;
  if (state_.projects == list) return;
  state_.projects = std::move(list);
  ++state_.projects_revision;
  emit changed();
}

void Store::share_projects(std::vector<api::Project> list) {
  state_.projects = std::move(list);
  emit changed();
}

void Store::read_public_config() {
  spawn_request(
      this, [core = links_.core] { return core->get_public_config(); },
      [](Store& store, std::expected<api::PublicConfig, api::ApiError> reply) {
        if (!reply) return;
        store.state_.public_config = std::move(*reply);
        emit store.changed();
      });
}

// The lambda owns the string because the link takes only a view of it. The status is read again
// whether or not the core accepted.
void Store::ack_notice(std::string kind) {
  spawn_request(
      this, [core = links_.core, kind = std::move(kind)] { return core->ack_notice(kind); },
      [](Store& store, auto) { store.refresh_status(); });
}

void Store::bind_device() {
  spawn_request(
      this, [core = links_.core] { return core->bind_device(); },
      [](Store& store, std::expected<api::BindReply, api::ApiError> reply) {
        if (!reply) {
          store.push_toast(QString::fromStdString(reply.error().message), ToastKind::Error);
        }
        store.refresh_status();
      });
}

void Store::clear_calls() {
  spawn_request(
      this, [core = links_.core] { return core->clear_calls(); },
      [](Store& store, std::expected<api::Json, api::ApiError> reply) {
        // The local calls are dropped only after the core confirms; on an error they stay as they
        // were.
        if (!reply) {
          store.push_toast(QString::fromStdString(reply.error().message), ToastKind::Error);
          return;
        }
        store.state_.events.clear();
        store.state_.running_calls = 0;
        // The toast's notification is the one this change needs.
        store.push_toast(QStringLiteral("已清空"), ToastKind::Info);
      });
}

void Store::apply_call_page(ActivityMessage message) {
  if (apply_activity_message(state_, std::move(message))) emit changed();
}

// Fire and forget: the answer is discarded, and the task holds its own reference to the host link,
// so it does not need the Store.
void Store::tell_host(std::string text) {
  Runtime::current().background().run(
      [host = links_.host, text = std::move(text)] { (void)host->send(text); });
}

}  // namespace halvane::ui::state
