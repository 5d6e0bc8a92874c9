/*
 * Picks the calls worth listing and decides when their rows carry a project chip.
 */
#include "ui/parts/visible_calls.hpp"

#include "text/device_texts.hpp"
#include "text/labels.hpp"

namespace halvane::ui::parts {

// The pointers lead into `calls`, so they hold only while that vector lives unchanged.
std::vector<const api::CallEvent*> visible_calls(const std::vector<api::CallEvent>& calls) {
  std::vector<const api::CallEvent*> out;
  out.reserve(calls.size());
  for (const api::CallEvent& call : calls) {
    if (!text::is_automatic_call(call)) out.push_back(&call);
  }
  return out;
}

bool several_projects(const std::vector<const api::CallEvent*>& calls) {
  const std::string* first = nullptr;
  for (const api::CallEvent* call : calls) {
    // Calls without a project don't count as a different one: "a", none, "a" gives false, while
    // "a", none, "b" gives true.
    if (!call->project || call->project->empty()) continue;
    if (!first) {
      first = &*call->project;
    } else if (*call->project != *first) {
      return true;
    }
  }
  return false;
}

std::optional<QString> call_chip(const api::CallEvent& call, bool several_projects,
                                 const std::optional<std::vector<api::Project>>& projects) {
  if (!several_projects || !call.project || call.project->empty()) return std::nullopt;
  return QString::fromStdString(text::project_label(projects, *call.project));
}

}  // namespace halvane::ui::parts
