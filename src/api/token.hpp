#pragma once

#include <optional>
#include <string>

namespace api {

// The bearer token from `local_api_token` in the data home, cached for the process once a
// usable one was read. A missing, blank or malformed file gives none and is read again next time.
std::optional<std::string> local_api_token();

// Drops the cached token after the core called it stale; the next call reads the file again.
void forget_local_api_token();

// The token as the file holds it, trimmed; none when it is not valid UTF-8, blank, or carries
// control characters or spaces inside (those could split the request head).
std::optional<std::string> token_from_file_text(std::string_view file_text);

}  // namespace api
