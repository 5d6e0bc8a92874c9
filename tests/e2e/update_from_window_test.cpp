// The whole update as a user meets it: the window (a real Store and shell in this process, on
// the real updater and background pool) finds 1.0.0 on the HTTPS test feed, downloads it with
// progress, stages it beside the installed bundle and hands it to the real host, which installs
// and opens it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>

#include "installed_host.hpp"
#include "product.hpp"
#include "support/data_home.hpp"
#include "support/https_test_server.hpp"
#include "support/installer_signing.hpp"
#include "support/ui_runtime.hpp"
#include "ui/shell/main_window.hpp"
#include "ui/state/store.hpp"
#include "update/app_bundle.hpp"

namespace e2e {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
namespace state = halvane::ui::state;
namespace download = halvane::ui::state::download;

constexpr std::string_view kInstaller = "Halvane-1.0.0-arm64.dmg";

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Sends the installer's first half, then a byte every 50 ms until released, so the window is
// seen downloading with progress (progress is reported as pieces arrive, at most every 100 ms).
class HeldDownload {
 public:
  explicit HeldDownload(std::string image) : image_(std::move(image)) {}

  void serve(test_support::ReplyWriter& reply) {
    std::size_t sent = image_.size() / 2;
    if (!reply.write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(image_.size()) +
                     "\r\n\r\n") ||
        !reply.write(std::string_view(image_).substr(0, sent))) {
      return;
    }
    // Bounded, so a test that fails early does not hold the server's thread for long.
    for (int trickle = 0; trickle < 2400 && sent + 1 < image_.size(); ++trickle) {
      std::unique_lock lock(mutex_);
      if (cv_.wait_for(lock, 50ms, [&] { return released_; })) break;
      lock.unlock();
      if (!reply.write(std::string_view(image_).substr(sent++, 1))) return;
    }
    (void)reply.write(std::string_view(image_).substr(sent));
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    cv_.notify_all();
  }
  std::size_t size() const { return image_.size(); }

 private:
  const std::string image_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool released_ = false;
};

class UpdateFromWindow : public InstalledHost {
 protected:
  // The download folder is private to this test; the host, started later, keeps its socket in
  // the same temporary folder. A short path: the socket's must fit.
  void SetUp() override {
    InstalledHost::SetUp();
    char dir[] = "/tmp/hv-e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    temp_dir_ = dir;
    temp_dir_variable_.emplace("TMPDIR", dir);
  }
  void TearDown() override {
    if (held_) held_->release();
    window_.reset();
    store_.reset();
    server_.reset();
    update::set_executable_for_tests({});
    update_url_.reset();
    client_data_home_.reset();
    InstalledHost::TearDown();
    temp_dir_variable_.reset();
    if (!temp_dir_.empty()) fs::remove_all(temp_dir_);
  }

  // Version 1.0.0 as the release tooling publishes it: the bundle packed as the test disk image,
  // signed, and named by the feed.
  void publish() {
    const fs::path work = home_.path() / "release";
    fs::create_directories(work / "image-source");
    test_support::make_bundle(work / "image-source" / "Halvane.app", bundle_spec("1.0.0"), work);
    const fs::path image = work / kInstaller;
    test_support::pack_image(image, work / "image-source", "Halvane.app");
    const std::string signature = test_support::minisign_signature(
        image, test_support::trusted_comment(std::string(kInstaller), "1.0.0"));
    held_ = std::make_shared<HeldDownload>(file_bytes(image));
    server_ = std::make_unique<test_support::HttpsTestServer>(
        [held = held_, feed = feed_](const test_support::HttpsRequest& request,
                                     test_support::ReplyWriter& reply) {
          if (request.target == "/macos.json") {
            reply.write(test_support::http_reply(200, *feed, "Content-Type: application/json\r\n"));
          } else {
            held->serve(reply);
          }
        });
    *feed_ = R"({"version":"1.0.0","platform":"darwin-aarch64","url":")" +
             server_->url("/" + std::string(kInstaller)) + R"(","signature":")" + signature +
             R"(","notes":"更快的连接。"})";
  }

  // The window of a UI process of this installation, in this process.
  void open_window() {
    update_url_.emplace("OSTREL_UPDATE_URL", server_->url("/macos.json").c_str());
    update::set_executable_for_tests(bundle() / "Contents" / "MacOS" / "halvane");
    client_data_home_.emplace(data_dir_);
    store_ = std::make_unique<state::Store>(state::PrefsFile(home_.path() / "desktop-ui.json"),
                                            state::production_store_links(data_dir_));
    window_ = std::make_unique<halvane::ui::shell::MainWindow>(*store_);
    window_->resize(1120, 760);
    window_->show();
  }

  // A label of the update dialog whose text `matches`.
  template <class Match>
  bool dialog_shows(Match matches) {
    test_support::process_ui_events();
    QWidget* dialog = window_->findChild<QWidget*>(QStringLiteral("update-modal"));
    if (!dialog) return false;
    for (auto* label : dialog->findChildren<QLabel*>()) {
      if (matches(label->text())) return true;
    }
    return false;
  }
  bool dialog_says(const QString& text) {
    return dialog_shows([&](const QString& shown) { return shown == text; });
  }
  // Lets the start-up check find the published version and accepts its offer.
  void accept_offer() {
    rt_.scheduler().advance(3s);
    ASSERT_TRUE(eventually([&] { return dialog_says(QStringLiteral("发现新版本 1.0.0")); }, 60s))
        << log_dump();
    QWidget* go = window_->findChild<QWidget*>(QStringLiteral("upd-go"));
    ASSERT_NE(go, nullptr);
    QTest::mouseClick(go, Qt::LeftButton, {}, go->rect().center());
  }
  const state::DownloadState& download_state() const { return store_->state().download; }
  std::string state_text() const {
    if (const auto* failed = std::get_if<download::Failed>(&download_state())) {
      return "failed: " + failed->text.toStdString();
    }
    if (const auto* dl = std::get_if<download::Downloading>(&download_state())) {
      return "downloading: " + std::to_string(dl->received);
    }
    return "state " + std::to_string(download_state().index());
  }

  fs::path temp_dir_;
  std::optional<test_support::ScopedEnv> temp_dir_variable_;
  std::optional<test_support::ScopedEnv> update_url_;
  std::optional<test_support::ScopedDataHome> client_data_home_;
  test_support::TestRuntime rt_{std::make_unique<halvane::ui::PoolExecutor>()};
  std::shared_ptr<HeldDownload> held_;
  std::unique_ptr<test_support::HttpsTestServer> server_;
  // Written before anyone knows the server's address.
  std::shared_ptr<std::string> feed_ = std::make_shared<std::string>();
  std::unique_ptr<state::Store> store_;
  std::unique_ptr<halvane::ui::shell::MainWindow> window_;
};

TEST_F(UpdateFromWindow, TheOfferedVersionIsDownloadedInstalledAndOpened) {
  install_in("Applications");
  // The window of this test stands in for the one the host would open.
  host_.emplace(start({"--minimized"}));
  ASSERT_TRUE(eventually([&] { return fs::exists(socket_path("host")); })) << log_dump();
  publish();
  open_window();

  ASSERT_NO_FATAL_FAILURE(accept_offer());
  ASSERT_TRUE(eventually(
      [&] {
        const auto* dl = std::get_if<download::Downloading>(&download_state());
        return dialog_says(QStringLiteral("正在下载 1.0.0")) && dl && dl->received > 0 &&
               dialog_shows([](const QString& shown) { return shown.contains('%'); });
      },
      60s));
  const auto& downloading = std::get<download::Downloading>(download_state());
  EXPECT_EQ(downloading.total, held_->size());
  EXPECT_LT(downloading.received, held_->size());
  EXPECT_FALSE(window_->close()) << "the window closed while downloading";

  held_->release();
  ASSERT_TRUE(eventually([&] { return dialog_says(QStringLiteral("下载完成，正在安装")); }, 120s))
      << log_dump();
  EXPECT_FALSE(window_->close()) << "the window closed while installing";

  const auto status = wait_for_exit(*host_, 120s);
  host_.reset();
  ASSERT_TRUE(status.has_value()) << log_dump();
  EXPECT_TRUE(status->success()) << status->code << "/" << status->signal;
  EXPECT_TRUE(std::holds_alternative<download::Installing>(download_state()));
  expect_new_version_opened("1.0.0");
}

// The host refuses what the window staged: its signature check (its own stand-in tools) fails
// every bundle, while the window's check (this process's tools) passes it.
TEST_F(UpdateFromWindow, AHandOverTheHostRefusesShowsTheFailureAndTheWindowMayClose) {
  const fs::path tools = home_.path() / "refusing-tools";
  fs::copy(kBin / "stand-ins", tools, fs::copy_options::recursive);
  fs::remove(tools / "codesign");
  std::ofstream(tools / "codesign") << "#!/bin/sh\nexit 1\n";
  fs::permissions(tools / "codesign", fs::perms::owner_all);
  folder_ = home_.path() / "Applications";
  fs::create_directories(folder_);
  auto spec = bundle_spec(product::kVersion);
  spec.links_beside_executable = {{"halvane-core", kBin / "halvane-core"}, {"stand-ins", tools}};
  test_support::make_bundle(bundle(), spec, home_.path());
  program_ = bundle() / "Contents" / "MacOS" / "halvane";
  host_.emplace(start({"--minimized"}));
  ASSERT_TRUE(eventually([&] { return fs::exists(socket_path("host")); })) << log_dump();
  publish();
  open_window();

  ASSERT_NO_FATAL_FAILURE(accept_offer());
  held_->release();

  ASSERT_TRUE(eventually([&] { return dialog_says(QStringLiteral("更新失败")); }, 120s))
      << state_text() << "\n"
      << log_dump();
  EXPECT_TRUE(
      dialog_says(QStringLiteral("没能完成更新。请退出 Halvane，从「应用程序」重新打开后再试。")));
  EXPECT_NE(window_->findChild<QWidget*>(QStringLiteral("upd-close")), nullptr);
  EXPECT_EQ(dialog_text(1),
            "新版本没有通过安全校验，已取消更新。请到官网下载最新安装包。\n\n"
            "当前版本没有改动,可以继续使用。");
  EXPECT_TRUE(host_->try_wait().value() == std::nullopt) << "the host ended";
  EXPECT_EQ(test_support::plist_version(bundle()), product::kVersion);
  EXPECT_TRUE(window_->close()) << "the window refused to close";
}

}  // namespace
}  // namespace e2e
