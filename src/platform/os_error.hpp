#pragma once

#include <string>

namespace platform {

// The broad kind of a refusal, as an errno would carry it.
enum class OsErrorCategory { kOther, kPermissionDenied, kUnsupported };

// An error of the operating system (its errno) or the refusal of one of our own safety checks,
// which carries the text shown to the user instead.
struct OsError {
  int code = 0;
  std::string refusal;
  OsErrorCategory category = OsErrorCategory::kOther;

  static OsError from_errno(int code);
  static OsError refused(OsErrorCategory category, std::string text);

  // Only the system's own "no such file or directory" counts; a refusal never does.
  bool is_not_found() const;
  std::string text() const;
};

// The nine permission bits in octal digits, without prefix or leading zeros ("775").
std::string mode_text(unsigned mode);

}  // namespace platform
