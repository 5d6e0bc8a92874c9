/*
 * Answers with the version a test has set, or else asks the system on each call, without caching.
 * The test value is shared by all threads and is read and written under one mutex.
 */
#include "platform/macos_version.hpp"

#include <mutex>

#ifdef __APPLE__
#include <sys/sysctl.h>

#include "base/unicode.hpp"
#include "base/utf8_lossy.hpp"
#endif

namespace platform {
namespace {
std::mutex played_mutex;
std::optional<std::string> played;

std::optional<std::string> system_version() {
#ifdef __APPLE__
  char buffer[64] = {};
  // Goes in as the buffer's capacity and comes back as the number of bytes written, including the
  // closing zero that is stripped below.
  std::size_t length = sizeof buffer;
  if (::sysctlbyname("kern.osproductversion", buffer, &length, nullptr, 0) != 0 || length == 0 ||
      length > sizeof buffer) {
    return std::nullopt;
  }
  std::string_view raw(buffer, length);
  while (raw.ends_with('\0')) raw.remove_suffix(1);
  if (!text::is_valid_utf8(raw)) return std::nullopt;
  const std::string_view version = text::trim_white_space(raw);
  if (version.empty()) return std::nullopt;
  return std::string(version);
#else
  return std::nullopt;
#endif
}
}  // namespace

std::optional<std::string> macos_version() {
  {
    // The inner block releases the lock before the system is queried.
    std::lock_guard lock(played_mutex);
    if (played) return played;
  }
  return system_version();
}

void set_macos_version_for_tests(std::optional<std::string> version) {
  std::lock_guard lock(played_mutex);
  played = std::move(version);
}

}  // namespace platform
