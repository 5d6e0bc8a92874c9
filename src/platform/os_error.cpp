/*
 * Builds the two kinds of error and turns them into text. A non-empty refusal text is what marks a
 * refusal, and it takes precedence over the code.
 */
#include "platform/os_error.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

OsError OsError::from_errno(int code) { return OsError{code, {}, OsErrorCategory::kOther}; }

OsError OsError::refused(OsErrorCategory category, std::string text) {
  return OsError{0, std::move(text), category};
}

bool OsError::is_not_found() const { return refusal.empty() && code == ENOENT; }

std::string OsError::text() const {
  if (!refusal.empty()) return refusal;
  return std::strerror(code);
}

std::string mode_text(unsigned mode) {
  char digits[8];
  // The mask drops file-type and set-id bits, so 0100644 gives "644".
  std::snprintf(digits, sizeof digits, "%o", mode & 0777);
  return digits;
}

}  // namespace platform
