/*
 * Polls one descriptor in slices, working out the time left anew after each slice or signal.
 */
#include "platform/wait_readable.hpp"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace platform {

std::expected<void, int> wait_readable(int fd, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    // Rounded up, so 0.4 ms left waits 1 ms and does not count as timed out.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::unexpected(ETIMEDOUT);
    pollfd entry{fd, POLLIN, 0};
    const int ready =
        ::poll(&entry, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 60'000)));
    if (ready > 0) return {};
    if (ready < 0 && errno != EINTR) return std::unexpected(errno);
  }
}

}  // namespace platform
