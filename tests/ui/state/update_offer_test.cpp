/*
 * Follows an update offer from the start-up check through the dialog or banner to postponing,
 * downloading, staging and handing over to the host. The fake updater answers with what was set on
 * it and notes its calls, while the prefs file shows what was saved. Work waits on the executor:
 * run_job carries out one request, process_ui_events then applies its result, and settle finishes
 * whatever is left. Tests that care about overlap or order use the first two, since settle would
 * run past the moment they look at. Saved settings must be in the file before the Store starts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTest>
#include <limits>

#include "base/readable.hpp"
#include "support/live_store.hpp"
#include "support/scripted_core.hpp"
#include "text/core_texts.hpp"
#include "ui/shell/banners.hpp"
#include "ui/shell/main_window.hpp"

namespace {

using halvane::ui::state::Prefs;
using halvane::ui::state::PrefsFile;
using test_support::FakeUpdateLink;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;
namespace download = halvane::ui::state::download;

constexpr std::int64_t kHour = 3600;
const std::string kUnreachable = "无法连接更新服务，请检查网络后重试。";

class UpdateOffer : public test_support::LiveStoreTest {
 protected:
  // Whole seconds, the unit in which postponements are saved; the clock itself gives milliseconds.
  std::int64_t now_s() { return rt_.clock().wall_ms() / 1000; }
  // A new object each time, so a load reads what reached the disk and not what the Store holds in
  // memory.
  PrefsFile prefs_file() const { return PrefsFile(home_.path() / "desktop-ui.json"); }
  // Saves a whole fresh Prefs, so passing nullopt also removes the postponement that an earlier
  // case left in the file.
  void postponed_before_start(std::optional<std::pair<std::string, std::int64_t>> later) {
    Prefs prefs;
    prefs.update_later = std::move(later);
    prefs_file().save(prefs);
  }
  // A Store whose start-up check found `offer`, with its dialog open.
  void start_with_offer(update::UpdateOffer offer) {
    updater_->set_feed(std::optional(std::move(offer)));
    start();
    pass(3s);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(state().update_modal_open);
    // Drops the "feed" call of the start-up check, so tests list only the calls made after it.
    updater_->take_calls();
  }
  bool downloading() const {
    return std::holds_alternative<download::Downloading>(state().download);
  }
  // The window's pages read from a core that does not run.
  test_support::ScriptedCore pages_core_;
  // The request started last; the window's own may wait before it.
  void run_latest_job() { rt_.executor().run_job(rt_.executor().pending() - 1); }
  // The fallback text matches no message used in the tests, so a comparison fails with a readable
  // value when the download is in another state.
  std::string failure() const {
    const auto* failed = std::get_if<download::Failed>(&state().download);
    return failed ? failed->text.toStdString() : "(not failed)";
  }
};

TEST_F(UpdateOffer, TheStartUpCheckAsksTheFeedOnceAfterThreeSeconds) {
  start();
  // 2999 ms and then 1 ms pin the check to 3 s exactly.
  pass(2999ms);
  EXPECT_THAT(updater_->take_calls(), IsEmpty());
  pass(1ms);
  EXPECT_THAT(updater_->take_calls(), ElementsAre("feed"));
  pass(10min);
  EXPECT_THAT(updater_->take_calls(), IsEmpty()) << "no periodic check";
}

TEST_F(UpdateOffer, TheStartUpCheckOpensTheDialogUnlessThisVersionWasPostponedRecently) {
  // The cases at 11 h and 13 h enclose the length of a postponement. It counts only for the same
  // version and only with a time in the past: a stamp one hour ahead gives a negative age and does
  // not hold the dialog back.
  const std::int64_t now = now_s();
  const struct {
    std::string name;
    std::optional<std::pair<std::string, std::int64_t>> later;
    update::FeedResult feed;
    bool held;
    bool open;
    bool current;
  } cases[] = {
      {"postponed 11 h ago", std::pair("1.0.0", now - 11 * kHour), FakeUpdateLink::offer("1.0.0"),
       true, false, false},
      {"postponed 13 h ago", std::pair("1.0.0", now - 13 * kHour), FakeUpdateLink::offer("1.0.0"),
       true, true, false},
      {"another version postponed", std::pair("0.9.0", now - kHour), FakeUpdateLink::offer("1.0.0"),
       true, true, false},
      {"postponed in the future", std::pair("1.0.0", now + kHour), FakeUpdateLink::offer("1.0.0"),
       true, true, false},
      {"postponed too long ago to subtract",
       std::pair("1.0.0", std::numeric_limits<std::int64_t>::min()), FakeUpdateLink::offer("1.0.0"),
       true, true, false},
      {"no newer version", std::nullopt, std::optional<update::UpdateOffer>(), false, false, true},
      {"the check fails", std::pair("1.0.0", now - kHour), std::unexpected(kUnreachable), false,
       false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The file and the feed are set before start(), because the saved postponement decides what
    // the check at 3 s does with its answer.
    postponed_before_start(c.later);
    updater_->set_feed(c.feed);
    start();
    pass(3s);
    EXPECT_EQ(state().update_offer.has_value(), c.held);
    EXPECT_EQ(state().update_modal_open, c.open);
    // Only a check that succeeds and finds nothing newer says the version is current; a failed one
    // leaves this false.
    EXPECT_EQ(state().update_current, c.current);
    // A failed start-up check stays silent, unlike one asked for through check_update, which ends
    // in Failed.
    EXPECT_TRUE(std::holds_alternative<download::Idle>(state().download));
    const auto banner = halvane::ui::shell::banner_model(state()).offer_version;
    // Only the first case holds an offer with the dialog closed, so only there does the banner
    // name a version.
    EXPECT_EQ(banner.has_value(), c.held && !c.open)
        << "the banner offers what the dialog does not";
    EXPECT_THAT(updater_->take_calls(), ElementsAre("feed")) << "nothing is downloaded yet";
  }
}

TEST_F(UpdateOffer, ADownloadRunsOnceWhateverArrivesMeanwhile) {
  start_with_offer(FakeUpdateLink::offer("1.0.0"));
  halvane::ui::shell::MainWindow window(*store_);
  window.resize(1120, 760);
  window.show();
  settle();
  // The button is looked up once and the pointer used for both clicks, as a second lookup might no
  // longer find it.
  QWidget* go = find("upd-go");
  ASSERT_NE(go, nullptr);
  // Both clicks land before the dialog redraws without its button.
  QTest::mouseClick(go, Qt::LeftButton, {}, go->rect().center());
  QTest::mouseClick(go, Qt::LeftButton, {}, go->rect().center());
  EXPECT_TRUE(downloading());
  EXPECT_FALSE(window.close()) << "the window stays while the update downloads";

  // A check that ends during the download, whatever it found, leaves it running.
  for (update::FeedResult answer : {update::FeedResult(std::unexpected(kUnreachable)),
                                    update::FeedResult(std::optional<update::UpdateOffer>()),
                                    update::FeedResult(FakeUpdateLink::offer("1.0.1"))}) {
    updater_->set_feed(answer);
    store_->check_update();
    // The download was started earlier and still waits in the queue, so the check just added has
    // to be picked from the end.
    run_latest_job();
    test_support::process_ui_events();
  }
  EXPECT_TRUE(downloading());
  EXPECT_TRUE(state().update_modal_open);
  // The third check offered 1.0.1, but the offer being downloaded stays in place.
  EXPECT_EQ(state().update_offer->version, "1.0.0");

  // Postponing (Escape's way) during the download changes nothing.
  store_->postpone_update();
  test_support::process_ui_events();
  EXPECT_TRUE(downloading());
  EXPECT_TRUE(state().update_modal_open);
  EXPECT_FALSE(prefs_file().load().update_later.has_value());

  // The download fails at 40 %.
  updater_->set_progress({{0, 1000}, {400, 1000}});
  updater_->set_download(std::unexpected(std::string("下载中断，请检查网络后重试。")));
  settle();
  // The download comes last because its request waited until settle(). It appears once although
  // the button was clicked twice.
  EXPECT_THAT(updater_->take_calls(), ElementsAre("feed", "feed", "feed", "download 1.0.0"));
  EXPECT_EQ(failure(), "下载中断，请检查网络后重试。");

  // Progress of the failed download that arrives late changes nothing.
  updater_->last_sink()({700, 1000});
  test_support::process_ui_events();
  EXPECT_EQ(failure(), "下载中断，请检查网络后重试。");

  // "重试" checks again and downloads from the start.
  updater_->set_feed(FakeUpdateLink::offer("1.0.0"));
  updater_->set_progress({});
  updater_->set_download(std::filesystem::path("/downloads/Halvane.dmg"));
  // A failing stage ends the run before the host is asked to install, so the calls below stop at
  // "stage".
  updater_->set_stage(std::unexpected(std::string("停在这里")));
  click("upd-retry");
  // Runs the check that the retry started. Applying its offer begins the download, whose own
  // request still waits, so the state can be seen at 0 bytes and without a total, not at the 400
  // reached before.
  run_latest_job();
  test_support::process_ui_events();
  ASSERT_TRUE(downloading());
  EXPECT_EQ(std::get<download::Downloading>(state().download).received, 0u);
  EXPECT_FALSE(std::get<download::Downloading>(state().download).total.has_value());
  settle();
  EXPECT_THAT(updater_->take_calls(),
              ElementsAre("feed", "download 1.0.0", "stage /downloads/Halvane.dmg 1.0.0"));
  EXPECT_EQ(failure(), "停在这里");
}

TEST_F(UpdateOffer, DownloadProgressIsShownAsItArrives) {
  start_with_offer(FakeUpdateLink::offer("1.0.0"));
  store_->download_update();
  ASSERT_TRUE(downloading());
  EXPECT_FALSE(std::get<download::Downloading>(state().download).total.has_value());
  updater_->set_progress({{0, 1000}, {400, 1000}});
  std::optional<download::Downloading> seen;
  // Called from within the fake download. Processing UI events there applies the reports already
  // sent; without it settle() would be past Downloading before the test could look.
  updater_->set_during_download([&] {
    test_support::process_ui_events();
    if (downloading()) seen = std::get<download::Downloading>(state().download);
  });
  settle();
  ASSERT_TRUE(seen.has_value()) << "the progress did not arrive while downloading";
  // Both reports have been applied by then, so the later one, 400 of 1000, is what remains.
  EXPECT_EQ(seen->received, 400u);
  EXPECT_EQ(seen->total, 1000u);
}

TEST_F(UpdateOffer, TwoChecksApplyInTheOrderTheyEnd) {
  start_with_offer(FakeUpdateLink::offer("1.0.0"));
  // Closes the dialog and returns to a state without a download, from which the two checks start.
  store_->postpone_update();
  store_->check_update();
  store_->check_update();
  // The second check ends first and finds nothing newer; then the first one fails.
  updater_->set_feed(std::optional<update::UpdateOffer>());
  // Index 1 is the second check. The feed is read when a request runs, not when it is queued, so
  // setting it before each run gives the two checks different answers.
  rt_.executor().run_job(1);
  test_support::process_ui_events();
  EXPECT_TRUE(std::holds_alternative<download::Idle>(state().download));
  updater_->set_feed(std::unexpected(kUnreachable));
  // The remaining check has moved to index 0. Its failure is applied although it started first:
  // what counts is which one ends last.
  rt_.executor().run_job(0);
  test_support::process_ui_events();
  EXPECT_EQ(failure(), kUnreachable);
}

TEST_F(UpdateOffer, TheNotesAreSavedBeforeTheHostIsAskedToInstall) {
  start_with_offer(FakeUpdateLink::offer("1.0.0"));
  store_->download_update();
  settle();
  EXPECT_THAT(updater_->take_calls(),
              ElementsAre("download 1.0.0", "stage /downloads/Halvane.dmg 1.0.0",
                          "install /Applications/.Halvane-update.app"));
  // The host accepted, and the state stays at Installing because nothing follows on this side.
  EXPECT_TRUE(std::holds_alternative<download::Installing>(state().download));
  EXPECT_EQ(prefs_file().load().pending_notes, std::pair(std::string("1.0.0"), std::string()));
}

TEST_F(UpdateOffer, AHostThatRefusesLeavesTheNotesAndShowsWhatToDo) {
  start_with_offer(FakeUpdateLink::offer("1.0.0", "更快的连接。"));
  const std::string refused = "没能完成更新。请退出 Halvane，从「应用程序」重新打开后再试。";
  updater_->set_install(std::unexpected(refused));
  store_->download_update();
  // The hand-over waits on the background executor, never on the UI thread.
  rt_.executor().run_job(0);
  test_support::process_ui_events();
  EXPECT_TRUE(std::holds_alternative<download::Installing>(state().download));
  EXPECT_EQ(prefs_file().load().pending_notes,
            std::pair(std::string("1.0.0"), std::string("更快的连接。")));
  settle();
  EXPECT_EQ(failure(), refused);
  // The refusal does not take the saved notes back.
  EXPECT_EQ(prefs_file().load().pending_notes,
            std::pair(std::string("1.0.0"), std::string("更快的连接。")));
}

TEST_F(UpdateOffer, PostponingWritesTheTimeOnlyWithAnOfferHeld) {
  start();
  pass(3s);
  store_->postpone_update();
  // No offer is held after the start-up check, so there is no version to write.
  EXPECT_FALSE(prefs_file().load().update_later.has_value());

  store_->take_update_offer(FakeUpdateLink::offer("1.0.0"));
  store_->postpone_update();
  EXPECT_EQ(prefs_file().load().update_later, std::pair(std::string("1.0.0"), now_s()));
  EXPECT_FALSE(state().update_modal_open);

  // "关闭" on a failed download postpones too.
  rt_.clock().advance(1h);
  halvane::ui::shell::MainWindow window(*store_);
  window.resize(1120, 760);
  window.show();
  updater_->set_download(std::unexpected(std::string("下载失败，请稍后重试。")));
  // Postponing closed the dialog, so it has to be opened again for its close button to exist.
  store_->show_update_dialog();
  store_->download_update();
  settle();
  ASSERT_EQ(failure(), "下载失败，请稍后重试。");
  click("upd-close");
  test_support::process_ui_events();
  EXPECT_EQ(find("update-modal"), nullptr);
  EXPECT_EQ(prefs_file().load().update_later, std::pair(std::string("1.0.0"), now_s()));
  EXPECT_TRUE(std::holds_alternative<download::Idle>(state().download));
}

// Remote texts of any length are saved (the announcement as the window shows it, cut) and the
// next start still reads every setting back.
TEST_F(UpdateOffer, PrefsFileStaysReadableWithRemoteTextsOfHundredsOfKiB) {
  const std::string notes(300 * 1024, 'n');
  api::Announcement announcement{std::string(400 * 1024, 'a'), "info"};
  api::PublicConfig config;
  config.announcement = announcement;
  // Cut before the dismissal, because the dismissed text is compared with the announcement as it
  // is shown.
  text::cut_core_texts(config);
  start();
  store_->set_theme(style::ThemeMode::Dark);
  store_->toggle_sidebar();
  store_->dismiss_announcement(config.announcement->text);
  store_->take_update_offer(FakeUpdateLink::offer("1.0.0", notes));
  store_->postpone_update();
  // Taken right at the postponement, since time may move on before the comparison after the
  // restart.
  const std::int64_t postponed_at = now_s();
  // Postponing closes the dialog but keeps the offer, so it can still be downloaded.
  store_->download_update();
  settle();
  ASSERT_TRUE(std::holds_alternative<download::Installing>(state().download));
  ASSERT_LT(std::filesystem::file_size(prefs_file().path()), Prefs::kFileLimit);
  const Prefs saved = prefs_file().load();
  ASSERT_TRUE(saved.pending_notes);
  // The notes are saved in the form readable_text gives them, not as they arrived.
  EXPECT_EQ(saved.pending_notes->second, text::readable_text(notes));

  // The first Store is gone before the second starts, so the values below can come only from the
  // file.
  store_.reset();
  start();
  EXPECT_EQ(state().prefs.theme, "dark");
  EXPECT_TRUE(state().prefs.sidebar_collapsed);
  EXPECT_EQ(state().prefs.update_later, std::pair(std::string("1.0.0"), postponed_at));
  EXPECT_EQ(state().prefs.announcement_dismissed, config.announcement->text)
      << "the announcement as shown stays dismissed";
}

}  // namespace
