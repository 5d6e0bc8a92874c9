// The desktop's own tray through Qt, under a private X server with a minimal XEmbed tray: the
// icon docks and its artwork is on the screen.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <filesystem>
#include <thread>

#include "host_fixture.hpp"
#include "macos/host/menu.hpp"
#include "macos/host/tray_state.hpp"
#include "sys/child.hpp"

namespace {
using Clock = std::chrono::steady_clock;

std::optional<sys::Child> start(std::string program, std::vector<std::string> args,
                                const std::string& display) {
  sys::SpawnOptions options;
  options.program = std::move(program);
  options.args = std::move(args);
  // The display is passed to the child alone; this process's own DISPLAY is changed later by
  // TestApplication.
  options.env = {{"DISPLAY", display}};
  options.out = sys::Stdio::pipe;
  options.err = sys::Stdio::null;
  auto child = sys::spawn(options);
  if (!child) return std::nullopt;
  return std::move(*child);
}

// Killed when the test ends, however it ends.
struct Running {
  std::optional<sys::Child> child;
  ~Running() {
    // A start that failed leaves no child. Otherwise the kill is followed by a wait, which reaps
    // the process.
    if (!child) return;
    (void)child->kill(SIGKILL);
    (void)child->wait();
  }
};

// Reads what the child printed until `text` shows, letting Qt run meanwhile.
bool printed(sys::Child& child, std::string& seen, const std::string& text) {
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (seen.find(text) == std::string::npos) {
    if (Clock::now() > deadline) return false;
    // The tray's first message is awaited before any application exists. Later the icon can dock
    // only if Qt's events are handled here.
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
    pollfd fd{child.stdout_fd(), POLLIN, 0};
    // Waits at most 50 ms, so Qt's events and the deadline get their turn even when the child is
    // silent.
    if (::poll(&fd, 1, 50) > 0) {
      char buffer[256];
      const auto got = ::read(child.stdout_fd(), buffer, sizeof buffer);
      // Zero means the child closed its output, so the text can no longer come.
      if (got <= 0) return false;
      seen.append(buffer, static_cast<std::size_t>(got));
    }
  }
  return true;
}

TEST(RealTray, TheIconDocksInADesktopTrayAndShowsItsArtwork) {
  const std::filesystem::path tray_host =
      std::string(HALVANE_SOURCE_DIR) + "/tests/unit/host_tray/minimal_tray_host.py";
#ifdef HALVANE_SANITIZED
  GTEST_SKIP() << "Qt's desktop platform leaks inside libdbus, which the leak checker reports";
#endif
  if (::access("/usr/bin/Xvfb", X_OK) != 0 || ::access("/usr/bin/python3", X_OK) != 0) {
    GTEST_SKIP() << "needs Xvfb and python3";
  }
  host_tray_test::HostHome t;
  // Gives 200 to 899, so that parallel runs seldom share a display: process id 12345 leaves 445
  // and gets ":645".
  const int number = 200 + ::getpid() % 700;
  const std::string display = ":" + std::to_string(number);
  Running server{
      start("/usr/bin/Xvfb", {display, "-screen", "0", "320x240x24", "-nolisten", "tcp"}, display)};
  ASSERT_TRUE(server.child.has_value());
  const auto socket = "/tmp/.X11-unix/X" + std::to_string(number);
  // Up to 200 waits of 50 ms, 10 seconds in all. Running out is no failure here: the tray host
  // then cannot report "ready" and the test is skipped below.
  for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  Running tray{start("/usr/bin/python3", {tray_host.string()}, display)};
  ASSERT_TRUE(tray.child.has_value());
  std::string tray_said;
  if (!printed(*tray.child, tray_said, "ready\n")) {
    GTEST_SKIP() << "no X server with a tray could start here (libX11 for python3?)";
  }

  // Declared after both processes, so it is destroyed first, while the X server it is connected to
  // still runs.
  host_tray_test::TestApplication on_display("xcb", display.c_str());
  QApplication* app = &on_display.app();
  ASSERT_EQ(app->platformName(), "xcb");

  host_tray_test::LogWatch log;
  halvane::host::build_tray({[] {}, [] {},
                             [app](std::function<void()> work) {
                               // Queued, so the work runs on the application's thread when events
                               // are next processed, not inside the caller.
                               QMetaObject::invokeMethod(app, std::move(work),
                                                         Qt::QueuedConnection);
                             }});
  ASSERT_NE(halvane::host::tray_state().status_item, nullptr);
  EXPECT_TRUE(log.has_line_ending("托盘图标已创建"));
  ASSERT_TRUE(printed(*tray.child, tray_said, "docked")) << tray_said;
  // Docking comes before drawing; 20 rounds of 25 ms give the icon about half a second to be
  // painted.
  for (int i = 0; i < 20; ++i) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }

  // The tray is white; the dimmed artwork leaves grey pixels where it is drawn.
  const QImage shot = app->primaryScreen()->grabWindow(0, 0, 0, 64, 64).toImage();
  shot.save(QString::fromStdString((t.home.path().parent_path() / "real-tray.png").string()));
  int drawn = 0;
  for (int y = 0; y < shot.height(); ++y) {
    // White has a grey value of 255, so a pixel below 200 was drawn on. More than 20 of the 64 by
    // 64 must be.
    for (int x = 0; x < shot.width(); ++x) drawn += qGray(shot.pixel(x, y)) < 200 ? 1 : 0;
  }
  EXPECT_GT(drawn, 20);
}

}  // namespace
