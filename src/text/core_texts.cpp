/*
 * Shortens the texts of core records in place; each public overload picks the fields of its record
 * and leaves the others untouched.
 */
#include "text/core_texts.hpp"

#include "base/readable.hpp"

namespace text {
namespace {
void cut(std::string& text) {
  // A text this short in bytes is short in characters too.
  if (text.size() > kReadableChars) text = readable_text(text);
}

// Serves the optional fields: an absent text stays absent instead of becoming an empty one.
void cut(std::optional<std::string>& text) {
  if (text) cut(*text);
}
}  // namespace

void cut_core_texts(api::Status& status) {
  cut(status.last_message);
  cut(status.auth_message);
  cut(status.bind.message);
  if (status.notice) cut(status.notice->text);
  if (status.tunnel_stop) cut(status.tunnel_stop->message);
}

void cut_core_texts(api::PublicConfig& config) {
  if (config.announcement) cut(config.announcement->text);
}

void cut_core_texts(api::Jobs& jobs) {
  for (auto& job : jobs.jobs) cut(job.summary);
}

void cut_core_texts(api::CallPage& page) {
  for (auto& event : page.events) {
    cut(event.summary);
    cut(event.message);
  }
}

}  // namespace text
