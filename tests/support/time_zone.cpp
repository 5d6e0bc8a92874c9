/*
 * Sets TZ and calls tzset() so the C library rereads it; the destructor restores or unsets TZ and
 * rereads again.
 */
#include "support/time_zone.hpp"

#include <cstdlib>
#include <ctime>

namespace support {

ScopedTimeZone::ScopedTimeZone(const std::string& zone) {
  if (const char* tz = std::getenv("TZ")) previous_ = tz;
  ::setenv("TZ", zone.c_str(), 1);
  ::tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
  if (previous_) {
    ::setenv("TZ", previous_->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

}  // namespace support
