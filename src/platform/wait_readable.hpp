#pragma once

#include <chrono>
#include <expected>

namespace platform {

// Waits until `fd` has bytes to read, or its end; the errno otherwise (ETIMEDOUT once the
// deadline passed). A signal does not cut the wait short.
std::expected<void, int> wait_readable(int fd, std::chrono::steady_clock::time_point deadline);

}  // namespace platform
