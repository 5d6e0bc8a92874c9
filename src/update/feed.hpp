#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "update/update_offer.hpp"

// The update feed: one JSON object at an https address that names the newest version.
namespace update {

// An offer, none when there is no newer version, or the user's text of why the check failed.
using FeedResult = std::expected<std::optional<UpdateOffer>, std::string>;

// OSTREL_UPDATE_URL when it is set, valid UTF-8 and not empty (used unchanged); otherwise the
// built-in address.
std::string update_feed_address();

// Asks the feed whether a newer version exists for this Mac. Blocking; a failed request is
// logged as "检查更新失败:…".
FeedResult fetch_update_feed();

// The checks of a feed body already fetched, against the running macOS version (none when it is
// not known).
FeedResult read_update_feed(std::string_view body, const std::optional<std::string>& os_version);

}  // namespace update
