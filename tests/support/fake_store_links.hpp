#pragma once

// A scripted core, host, sleeper and updater for a live Store (header-only: only the UI test
// programs link Qt). Every operation is logged by name; replies are whatever the test set last.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ui/state/store_links.hpp"

namespace test_support {

struct PollRequest {
  std::uint64_t after = 0;
  std::optional<std::uint64_t> epoch;
  std::uint32_t wait = 0;
  bool operator==(const PollRequest&) const = default;
};

// The call log and reply slots of a scripted link, under one mutex: calls may come from any
// thread.
class ScriptedLink {
 public:
  // Names of the calls made, in order, and drained.
  std::vector<std::string> take_calls() {
    std::lock_guard lock(mutex_);
    return std::exchange(calls_, {});
  }

 protected:
  template <class Fn>
  void locked(Fn fn) {
    std::lock_guard lock(mutex_);
    fn();
  }
  template <class T>
  T logged(std::string name, const T& reply) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(name));
    return reply;
  }

  std::mutex mutex_;
  std::vector<std::string> calls_;
};

// The Store's own reads and commands, answered with records; the pages' own requests go through
// the transport, which support/scripted_core.hpp scripts.
class FakeCoreLink final : public halvane::ui::state::CoreLink, public ScriptedLink {
 public:
  template <class T>
  using Reply = std::expected<T, api::ApiError>;

  static std::unexpected<api::ApiError> failure(std::string message = "连不上") {
    return std::unexpected(api::ApiError{"core_unavailable", std::move(message), 0});
  }

  // Replies, set by the test.
  void set_status(Reply<api::Status> r) {
    locked([&] { status_ = std::move(r); });
  }
  void set_jobs(Reply<api::Jobs> r) {
    locked([&] { jobs_ = std::move(r); });
  }
  void set_account(Reply<api::Account> r) {
    locked([&] { account_ = std::move(r); });
  }
  void set_projects(Reply<api::ProjectList> r) {
    locked([&] { projects_ = std::move(r); });
  }
  void set_public_config(Reply<api::PublicConfig> r) {
    locked([&] { config_ = std::move(r); });
  }
  void set_ack(Reply<api::Json> r) {
    locked([&] { ack_ = std::move(r); });
  }
  void set_bind(Reply<api::BindReply> r) {
    locked([&] { bind_ = std::move(r); });
  }
  void set_clear(Reply<api::Json> r) {
    locked([&] { clear_ = std::move(r); });
  }

  // The next answers of the long poll, in order; a poll waits for one.
  void push_poll(Reply<api::CallPage> r) {
    locked([&] { polls_.push_back(std::move(r)); });
    cv_.notify_all();
  }
  // Every waiting and later poll fails at once.
  void close() {
    locked([&] { closed_ = true; });
    cv_.notify_all();
  }

  std::vector<PollRequest> poll_requests() {
    std::lock_guard lock(mutex_);
    return poll_requests_;
  }
  // Waits up to 20 s for the poll thread to have asked `count` times.
  bool wait_for_polls(std::size_t count) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(20),
                        [&] { return poll_requests_.size() >= count; });
  }

  Reply<api::Status> get_status() override { return logged("status", status_); }
  Reply<api::Jobs> list_jobs() override { return logged("jobs", jobs_); }
  Reply<api::Account> get_account() override { return logged("account", account_); }
  Reply<api::ProjectList> list_projects() override { return logged("projects", projects_); }
  Reply<api::PublicConfig> get_public_config() override { return logged("config", config_); }
  Reply<api::Json> ack_notice(std::string_view kind) override {
    return logged("ack " + std::string(kind), ack_);
  }
  Reply<api::BindReply> bind_device() override { return logged("bind", bind_); }
  Reply<api::Json> clear_calls() override { return logged("clear", clear_); }

  Reply<api::CallPage> poll_activity_calls(std::uint64_t after, std::optional<std::uint64_t> epoch,
                                           std::uint32_t wait) override {
    std::unique_lock lock(mutex_);
    poll_requests_.push_back(PollRequest{after, epoch, wait});
    cv_.notify_all();
    cv_.wait(lock, [&] { return closed_ || !polls_.empty(); });
    if (polls_.empty()) return failure();
    auto reply = std::move(polls_.front());
    polls_.pop_front();
    return reply;
  }

 private:
  std::condition_variable cv_;
  Reply<api::Status> status_ = api::Status{};
  Reply<api::Jobs> jobs_ = api::Jobs{};
  Reply<api::Account> account_ = api::Account{};
  Reply<api::ProjectList> projects_ = api::ProjectList{};
  Reply<api::PublicConfig> config_ = failure();
  Reply<api::Json> ack_ = api::Json::object();
  Reply<api::BindReply> bind_ = api::BindReply{};
  Reply<api::Json> clear_ = api::Json::object();
  std::deque<Reply<api::CallPage>> polls_;
  std::vector<PollRequest> poll_requests_;
  bool closed_ = false;
};

class FakeHost final : public halvane::ui::state::HostLink {
 public:
  bool send(std::string_view text) override {
    std::lock_guard lock(mutex_);
    sent_.emplace_back(text);
    return true;
  }
  std::vector<std::string> sent() {
    std::lock_guard lock(mutex_);
    return sent_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> sent_;
};

// A scripted updater: each step answers what the test set last and is logged, in order, as
// "feed", "download <version>", "stage <installer> <version>" and "install <staged>".
class FakeUpdateLink final : public halvane::ui::state::UpdateLink, public ScriptedLink {
 public:
  using PathResult = std::expected<std::filesystem::path, std::string>;

  static update::UpdateOffer offer(std::string version,
                                   std::optional<std::string> notes = std::nullopt) {
    update::UpdateOffer o;
    o.version = std::move(version);
    o.current_version = "0.0.55";
    o.url = "https://halvane.app/Halvane-" + o.version + "-arm64.dmg";
    o.signature = "c2lnbmF0dXJl";
    o.notes = std::move(notes);
    return o;
  }

  void set_feed(update::FeedResult r) {
    locked([&] { feed_ = std::move(r); });
  }
  // What a download sends before it returns.
  void set_progress(std::vector<update::DownloadProgress> p) {
    locked([&] { progress_ = std::move(p); });
  }
  // Runs inside the download, after its progress was sent and before it returns.
  void set_during_download(std::function<void()> fn) {
    locked([&] { during_download_ = std::move(fn); });
  }
  void set_download(PathResult r) {
    locked([&] { download_ = std::move(r); });
  }
  void set_stage(PathResult r) {
    locked([&] { stage_ = std::move(r); });
  }
  void set_install(std::expected<void, std::string> r) {
    locked([&] { install_ = std::move(r); });
  }

  // The progress sink of the last download, to send late messages with.
  update::ProgressSink last_sink() {
    std::lock_guard lock(mutex_);
    return sink_;
  }

  update::FeedResult fetch_feed() override { return logged("feed", feed_); }
  PathResult download(const update::UpdateOffer& offer,
                      const update::ProgressSink& progress) override {
    std::vector<update::DownloadProgress> sent;
    std::function<void()> during;
    {
      std::lock_guard lock(mutex_);
      sink_ = progress;
      sent = progress_;
      during = during_download_;
    }
    for (const auto& p : sent) progress(p);
    if (during) during();
    return logged("download " + offer.version, download_);
  }
  PathResult stage(const std::filesystem::path& installer, const std::string& version) override {
    return logged("stage " + installer.string() + " " + version, stage_);
  }
  std::expected<void, std::string> request_install(const std::filesystem::path& staged) override {
    return logged("install " + staged.string(), install_);
  }

 private:
  update::FeedResult feed_ = std::optional<update::UpdateOffer>();
  std::vector<update::DownloadProgress> progress_;
  PathResult download_ = std::filesystem::path("/downloads/Halvane.dmg");
  PathResult stage_ = std::filesystem::path("/Applications/.Halvane-update.app");
  std::expected<void, std::string> install_;
  update::ProgressSink sink_;
  std::function<void()> during_download_;
};

// Records the poll thread's pauses and returns at once. Held by shared pointer: the poll thread
// may outlive the test.
class FakeSleeper : public std::enable_shared_from_this<FakeSleeper> {
 public:
  halvane::ui::state::Sleeper sleeper() {
    return [self = shared_from_this()](std::chrono::milliseconds pause) {
      std::lock_guard lock(self->mutex_);
      self->pauses_.push_back(pause);
    };
  }
  std::vector<std::chrono::milliseconds> pauses() {
    std::lock_guard lock(mutex_);
    return pauses_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::chrono::milliseconds> pauses_;
};

// The links with an update service that cannot be reached, so that no test's Store starts a real
// feed request with its start-up check.
inline halvane::ui::state::StoreLinks without_update_service(halvane::ui::state::StoreLinks links) {
  links.updater = halvane::ui::state::offline_store_links().updater;
  return links;
}

}  // namespace test_support
