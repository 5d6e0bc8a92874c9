#pragma once

#include "api/activity.hpp"
#include "api/notifications.hpp"
#include "api/status.hpp"

// The texts the core writes for people, cut to a readable length (readable_text) before any
// view sees the record.
namespace text {

// Each record's texts for people, cut in place.
void cut_core_texts(api::Status& status);
void cut_core_texts(api::PublicConfig& config);
void cut_core_texts(api::Jobs& jobs);
void cut_core_texts(api::CallPage& page);

}  // namespace text
