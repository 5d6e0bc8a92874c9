/*
 * Implements what the host tests share: reading only the log text added since a starting point,
 * running a QApplication on a chosen platform, and building core replies. LogWatch remembers the
 * log's size when made and later cuts off that many bytes.
 */
#include "host_fixture.hpp"

#include <QApplication>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "macos/host/tray_state.hpp"

namespace host_tray_test {

LogWatch::LogWatch() : path_(test_support::use_test_data_home() / "logs" / "desktop.log") {
  std::error_code missing;
  start_ = std::filesystem::file_size(path_, missing);
  // On failure file_size returns the largest uintmax_t, which as a start would hide all later
  // text.
  if (missing) start_ = 0;
}

std::string LogWatch::new_text() const {
  std::ifstream in(path_, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return start_ < text.size() ? text.substr(start_) : std::string();
}

bool LogWatch::has_line_ending(const std::string& text) const {
  const auto log = new_text();
  return log.find("] " + text + "\n") != std::string::npos;
}

TestApplication::TestApplication(const char* platform, const char* display)
    : platform_("QT_QPA_PLATFORM", platform) {
  // Both variables must be set before the QApplication is made, since Qt picks its platform there.
  if (display != nullptr) display_.emplace("DISPLAY", display);
  app_ = std::make_unique<QApplication>(argc_, argv_);
}

TestApplication::~TestApplication() {
  halvane::host::take_tray_state();
  app_.reset();
}

std::string status_json(bool registered, const std::string& tunnel) {
  return R"({"runtime":"ready","tunnel":")" + tunnel +
         R"(","logged_in":true,"device_registered":)" + (registered ? "true" : "false") + "}";
}

test_support::CoreReply ok_or_unreachable(const std::optional<std::string>& body) {
  return body ? test_support::ok_reply(*body) : test_support::not_running();
}

}  // namespace host_tray_test
