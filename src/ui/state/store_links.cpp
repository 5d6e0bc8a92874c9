#include "ui/state/store_links.hpp"

#include <thread>

#include "macos/ipc/command_client.hpp"
#include "text/core_texts.hpp"
#include "update/install_request.hpp"
#include "update/staging.hpp"

namespace halvane::ui::state {
namespace {
// Long texts are cut here, on the request's thread, so the UI thread never holds them.
template <class T>
std::expected<T, api::ApiError> with_readable_texts(std::expected<T, api::ApiError> reply) {
  // Only a successful reply is cut, in place; an error passes through unchanged, because there is
  // no value to dereference.
  if (reply) text::cut_core_texts(*reply);
  return reply;
}
}  // namespace

std::expected<api::Status, api::ApiError> ApiCoreLink::get_status() {
  return with_readable_texts(api::get_status());
}

std::expected<api::Jobs, api::ApiError> ApiCoreLink::list_jobs() {
  return with_readable_texts(api::list_jobs());
}

// Returned as it came: the account, project, notice, bind and clear replies skip the text cutting
// that status, jobs, config and call pages get.
std::expected<api::Account, api::ApiError> ApiCoreLink::get_account() { return api::get_account(); }

std::expected<api::ProjectList, api::ApiError> ApiCoreLink::list_projects() {
  return api::list_projects();
}

std::expected<api::PublicConfig, api::ApiError> ApiCoreLink::get_public_config() {
  return with_readable_texts(api::get_public_config());
}

std::expected<api::Json, api::ApiError> ApiCoreLink::ack_notice(std::string_view kind) {
  return api::ack_notice(kind);
}

std::expected<api::BindReply, api::ApiError> ApiCoreLink::bind_device() {
  return api::bind_device();
}

std::expected<api::Json, api::ApiError> ApiCoreLink::clear_calls() { return api::clear_calls(); }

std::expected<api::CallPage, api::ApiError> ApiCoreLink::poll_activity_calls(
    std::uint64_t after, std::optional<std::uint64_t> epoch, std::uint32_t wait) {
  // The arguments go through untouched; just the returned page is cut, before the poll thread
  // passes it on.
  return with_readable_texts(api::poll_activity_calls(after, epoch, wait));
}

namespace {

// Answers every operation immediately with the same error and ignores the arguments, so callers
// take their ordinary failure path without waiting.
class OfflineCoreLink final : public CoreLink {
 public:
  std::expected<api::Status, api::ApiError> get_status() override { return down(); }
  std::expected<api::Jobs, api::ApiError> list_jobs() override { return down(); }
  std::expected<api::Account, api::ApiError> get_account() override { return down(); }
  std::expected<api::ProjectList, api::ApiError> list_projects() override { return down(); }
  std::expected<api::PublicConfig, api::ApiError> get_public_config() override { return down(); }
  std::expected<api::Json, api::ApiError> ack_notice(std::string_view) override { return down(); }
  std::expected<api::BindReply, api::ApiError> bind_device() override { return down(); }
  std::expected<api::Json, api::ApiError> clear_calls() override { return down(); }
  std::expected<api::CallPage, api::ApiError> poll_activity_calls(std::uint64_t,
                                                                  std::optional<std::uint64_t>,
                                                                  std::uint32_t) override {
    return down();
  }

 private:
  // Returning std::unexpected rather than a full std::expected lets this one helper serve every
  // override, since it converts to std::expected<T, api::ApiError> for each T used above.
  static std::unexpected<api::ApiError> down() {
    return std::unexpected(
        api::ApiError::make(api::kCodeCoreUnavailable, api::kMessageUnreachable));
  }
};

class NoHostLink final : public HostLink {
 public:
  // False is also what callers get when the real host does not answer "ok", so they need no
  // separate offline case.
  bool send(std::string_view) override { return false; }
};

class OfflineUpdateLink final : public UpdateLink {
 public:
  update::FeedResult fetch_feed() override { return down(); }
  std::expected<std::filesystem::path, std::string> download(const update::UpdateOffer&,
                                                             const update::ProgressSink&) override {
    return down();
  }
  std::expected<std::filesystem::path, std::string> stage(const std::filesystem::path&,
                                                          const std::string&) override {
    return down();
  }
  std::expected<void, std::string> request_install(const std::filesystem::path&) override {
    return down();
  }

 private:
  // Works like the helper in OfflineCoreLink, but the error is a plain text. The Store shows it as
  // the failure of an on-demand check, while the start-up check drops it silently.
  static std::unexpected<std::string> down() {
    return std::unexpected(std::string("无法连接更新服务，请检查网络后重试。"));
  }
};

}  // namespace

bool SocketHostLink::send(std::string_view text) {
  return ipc::send_command(data_dir_, "host", text);
}

update::FeedResult SystemUpdateLink::fetch_feed() { return update::fetch_update_feed(); }

std::expected<std::filesystem::path, std::string> SystemUpdateLink::download(
    const update::UpdateOffer& offer, const update::ProgressSink& progress) {
  return update::download_update(offer, progress);
}

std::expected<std::filesystem::path, std::string> SystemUpdateLink::stage(
    const std::filesystem::path& installer, const std::string& version) {
  return update::stage_update_bundle(installer, version);
}

std::expected<void, std::string> SystemUpdateLink::request_install(
    const std::filesystem::path& staged) {
  return update::request_update_install(staged);
}

// The links are shared pointers because the Store's requests copy them into background lambdas; a
// link must stay alive until the last such request ends, even if the Store goes first.
StoreLinks production_store_links(const std::filesystem::path& data_dir) {
  return StoreLinks{std::make_shared<ApiCoreLink>(), std::make_shared<SocketHostLink>(data_dir),
                    [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); },
                    std::make_shared<SystemUpdateLink>()};
}

// The sleeper returns at once here, so nothing waits for a service that will not answer.
StoreLinks offline_store_links() {
  return StoreLinks{std::make_shared<OfflineCoreLink>(), std::make_shared<NoHostLink>(),
                    [](std::chrono::milliseconds) {}, std::make_shared<OfflineUpdateLink>()};
}

}  // namespace halvane::ui::state
