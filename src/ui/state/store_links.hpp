#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "api/account.hpp"
#include "api/activity.hpp"
#include "api/devices.hpp"
#include "api/error.hpp"
#include "api/json.hpp"
#include "api/notifications.hpp"
#include "api/projects.hpp"
#include "api/status.hpp"
#include "update/download.hpp"
#include "update/feed.hpp"

namespace halvane::ui::state {

// The local-API operations the Store runs itself. Called on background threads (the request
// executor and the activity poll thread), never on the UI thread; implementations are
// thread-safe. Tests substitute a scripted core.
class CoreLink {
 public:
  virtual ~CoreLink() = default;
  virtual std::expected<api::Status, api::ApiError> get_status() = 0;
  virtual std::expected<api::Jobs, api::ApiError> list_jobs() = 0;
  virtual std::expected<api::Account, api::ApiError> get_account() = 0;
  virtual std::expected<api::ProjectList, api::ApiError> list_projects() = 0;
  virtual std::expected<api::PublicConfig, api::ApiError> get_public_config() = 0;
  virtual std::expected<api::Json, api::ApiError> ack_notice(std::string_view kind) = 0;
  virtual std::expected<api::BindReply, api::ApiError> bind_device() = 0;
  virtual std::expected<api::Json, api::ApiError> clear_calls() = 0;
  virtual std::expected<api::CallPage, api::ApiError> poll_activity_calls(
      std::uint64_t after, std::optional<std::uint64_t> epoch, std::uint32_t wait) = 0;
};

// The real local API.
class ApiCoreLink final : public CoreLink {
 public:
  std::expected<api::Status, api::ApiError> get_status() override;
  std::expected<api::Jobs, api::ApiError> list_jobs() override;
  std::expected<api::Account, api::ApiError> get_account() override;
  std::expected<api::ProjectList, api::ApiError> list_projects() override;
  std::expected<api::PublicConfig, api::ApiError> get_public_config() override;
  std::expected<api::Json, api::ApiError> ack_notice(std::string_view kind) override;
  std::expected<api::BindReply, api::ApiError> bind_device() override;
  std::expected<api::Json, api::ApiError> clear_calls() override;
  std::expected<api::CallPage, api::ApiError> poll_activity_calls(
      std::uint64_t after, std::optional<std::uint64_t> epoch, std::uint32_t wait) override;
};

// The host process's command socket. `send` blocks for seconds at worst, so it never runs on
// the UI thread; true when the host answered "ok".
class HostLink {
 public:
  virtual ~HostLink() = default;
  virtual bool send(std::string_view text) = 0;
};

class SocketHostLink final : public HostLink {
 public:
  explicit SocketHostLink(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}
  bool send(std::string_view text) override;

 private:
  std::filesystem::path data_dir_;
};

// The updater's steps, each blocking; run on the background executor, never on the UI thread.
// Failures are the user's texts. Tests substitute a scripted updater.
class UpdateLink {
 public:
  virtual ~UpdateLink() = default;
  virtual update::FeedResult fetch_feed() = 0;
  // The verified installer's path; progress arrives on the downloading thread.
  virtual std::expected<std::filesystem::path, std::string> download(
      const update::UpdateOffer& offer, const update::ProgressSink& progress) = 0;
  // The staged bundle's path.
  virtual std::expected<std::filesystem::path, std::string> stage(
      const std::filesystem::path& installer, const std::string& version) = 0;
  // Hands the staged bundle to the host ("install").
  virtual std::expected<void, std::string> request_install(const std::filesystem::path& staged) = 0;
};

// The real updater.
class SystemUpdateLink final : public UpdateLink {
 public:
  update::FeedResult fetch_feed() override;
  std::expected<std::filesystem::path, std::string> download(
      const update::UpdateOffer& offer, const update::ProgressSink& progress) override;
  std::expected<std::filesystem::path, std::string> stage(const std::filesystem::path& installer,
                                                          const std::string& version) override;
  std::expected<void, std::string> request_install(const std::filesystem::path& staged) override;
};

// Pauses the activity poll thread; tests substitute one that returns at once.
using Sleeper = std::function<void(std::chrono::milliseconds)>;

// What a live Store talks to.
struct StoreLinks {
  std::shared_ptr<CoreLink> core;
  std::shared_ptr<HostLink> host;
  Sleeper sleep;
  std::shared_ptr<UpdateLink> updater;
};

// The real local API, the host of this data folder, real sleeps and the real updater.
StoreLinks production_store_links(const std::filesystem::path& data_dir);

// No core, no host and no update service: every operation fails as when they cannot be reached.
StoreLinks offline_store_links();

}  // namespace halvane::ui::state
