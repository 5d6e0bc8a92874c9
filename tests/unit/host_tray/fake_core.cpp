/*
 * Records each API request as text and answers it from a table of bodies that the test fills. The
 * transport callback and the test's calls share one mutex. Waiting on the condition variable gives
 * that mutex up, so a test can read the requests or change an answer while a request is held.
 */
#include "fake_core.hpp"

#include "api/error.hpp"

namespace host_tray_test {

FakeCore::FakeCore()
    : scope_([this](std::string_view method, std::string_view path, const std::optional<api::Json>&,
                    std::uint64_t) -> std::expected<api::RawResponse, api::ApiError> {
        std::unique_lock lock(mutex_);
        requests_.push_back(std::string(method) + " " + std::string(path));
        released_.wait(lock, [this] { return !held_; });
        // Looked up after the wait, so a body set during the hold is the one served.
        // "/v1/status?a=1" is found under "/v1/status".
        const auto found = bodies_.find(std::string(path.substr(0, path.find('?'))));
        if (found == bodies_.end() || !found->second) {
          return std::unexpected(
              api::ApiError::make(api::kCodeCoreUnavailable, api::kMessageUnreachable));
        }
        return api::RawResponse{200, *found->second};
      }) {}

void FakeCore::answer(const std::string& path, std::optional<std::string> body) {
  std::lock_guard lock(mutex_);
  bodies_[path] = std::move(body);
}

void FakeCore::hold(bool held) {
  {
    std::lock_guard lock(mutex_);
    held_ = held;
  }
  released_.notify_all();
}

std::vector<std::string> FakeCore::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t FakeCore::count(const std::string& path) const {
  std::size_t n = 0;
  // A substring match: "/v1/remote" also counts "/v1/remote/pause".
  for (const auto& request : requests()) n += request.find(path) != std::string::npos ? 1 : 0;
  return n;
}

std::string status_json(bool registered, const std::string& tunnel) {
  return R"({"runtime":"ready","tunnel":")" + tunnel +
         R"(","logged_in":true,"device_registered":)" + (registered ? "true" : "false") + "}";
}

}  // namespace host_tray_test
