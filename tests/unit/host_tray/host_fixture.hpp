#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "support/data_home.hpp"
#include "support/fixture_home.hpp"
#include "support/scoped_env.hpp"
#include "support/scripted_core.hpp"
#include "support/stand_in_log.hpp"

class QApplication;

namespace host_tray_test {

using test_support::ScopedEnv;

// The lines of desktop.log that were written since this object was made.
class LogWatch {
 public:
  LogWatch();
  std::string new_text() const;
  bool has_line_ending(const std::string& text) const;

 private:
  std::filesystem::path path_;
  std::uintmax_t start_ = 0;
};

// A test of the host with a data home for its log, a private HOME, and the stand-in tools
// recording their calls.
struct HostHome {
  // First: resolving the data home points HOME elsewhere, and the fixture's HOME must win.
  bool has_data_home = !test_support::use_test_data_home().empty();
  test_support::FixtureHome home;
  test_support::StandInLog calls{home.path()};
};

// The Qt application of one test, on `platform` (and `display`, when given), with the
// environment that chose them put back and the application deleted when the test ends, so that
// the next test can make its own. The menu-bar icon's Qt objects go first.
class TestApplication {
 public:
  explicit TestApplication(const char* platform, const char* display = nullptr);
  ~TestApplication();
  TestApplication(const TestApplication&) = delete;
  TestApplication& operator=(const TestApplication&) = delete;

  QApplication& app() { return *app_; }

 private:
  ScopedEnv platform_;
  std::optional<ScopedEnv> display_;
  int argc_ = 1;
  char name_[15] = "unit_host_tray";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

// A status reply body of a core that is ready and signed in.
std::string status_json(bool registered, const std::string& tunnel);
// A 200 reply with the body; none for a core that cannot be reached.
test_support::CoreReply ok_or_unreachable(const std::optional<std::string>& body);

}  // namespace host_tray_test
