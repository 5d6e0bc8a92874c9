/*
 * Hooks a scripted function into the API transport, which stores each call as text and answers it
 * from a queue of replies.
 */
#include "recording_core.hpp"

namespace api_test {

// `scope_` is declared last, so the queue and the record exist before the hook is installed and
// outlive it.
RecordingCore::RecordingCore(std::deque<Reply> replies)
    : replies_(std::move(replies)),
      scope_([this](std::string_view method, std::string_view path,
                    const std::optional<api::Json>& body, std::uint64_t timeout) {
        std::optional<std::string> text;
        if (body) text = body->dump();
        sent_.push_back({std::string(method), std::string(path), std::move(text), timeout});
        auto reply = replies_.front();
        // The last reply is never popped, so front() stays valid; the queue must start with at
        // least one.
        if (replies_.size() > 1) replies_.pop_front();
        return reply;
      }) {}

RecordingCore::RecordingCore(std::string body) : RecordingCore({ok_reply(std::move(body))}) {}

api::RawResponse ok_reply(std::string body) { return {200, std::move(body)}; }

}  // namespace api_test
