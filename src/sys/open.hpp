#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <system_error>

namespace sys {

struct OpenError {
  std::error_code code;  // invalid_argument for a refused link, else why the tool did not start
  std::string text;
};

// Opens a file, a folder or a link with the system's default application. Reports only a
// failure to start the open tool; what the opened application does is not waited for.
std::expected<void, OpenError> open_in_system(std::string_view target);

// Opens a folder that another program named (the core's logs or diagnostics folder) only when it
// is an existing directory; a file there could be a program that opening would run.
std::expected<void, OpenError> open_folder(std::string_view path);

// Opens a web link after the link check; a refused link starts nothing.
std::expected<void, OpenError> open_https_url(std::string_view url);

// Opens the product's web site; a failure is logged.
void open_website();

// Opens the Privacy pane of System Settings for Accessibility (true) or Screen Recording (false).
// The error is the text to show the user.
std::expected<void, std::string> open_privacy_settings(bool accessibility);

}  // namespace sys
