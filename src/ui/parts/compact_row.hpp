#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "api/activity.hpp"

namespace halvane::ui::parts {

class CallRowFrame;

// One of the home page's recent calls, "call-c-<id>". The caller wires its click.
CallRowFrame* render_compact_call_row(const api::CallEvent& call, std::int64_t now_ms,
                                      const std::optional<QString>& chip,
                                      const std::vector<api::ActivityJob>* jobs, bool first);

}  // namespace halvane::ui::parts
