/*
 * Installs a transport whose lambda logs a request and then answers it from the script held for
 * its route, so the log also holds calls that found no reply.
 */
#include "scripted_core.hpp"

namespace home_test {

ScriptedCore::ScriptedCore()
    : scope_([this](std::string_view method, std::string_view path,
                    const std::optional<api::Json>& body, std::uint64_t) -> Reply {
        std::optional<std::string> text;
        if (body) text = body->dump();
        sent_.push_back({std::string(method), std::string(path), std::move(text)});
        const auto found = routes_.find(std::string(method) + " " + std::string(path));
        if (found == routes_.end() || found->second.empty()) return std::unexpected(unreachable());
        Reply reply = found->second.front();
        // The last reply stays queued: with replies A and B, three calls get A, B, B.
        if (found->second.size() > 1) found->second.pop_front();
        return reply;
      }) {}

std::vector<Sent> ScriptedCore::sent_to(const std::string& route) const {
  std::vector<Sent> out;
  for (const Sent& s : sent_) {
    // Joined with one space, as the keys of routes_ are.
    if (s.method + " " + s.path == route) out.push_back(s);
  }
  return out;
}

api::ApiError unreachable() {
  return api::ApiError::make(api::kCodeCoreUnavailable, api::kMessageUnreachable);
}

}  // namespace home_test
