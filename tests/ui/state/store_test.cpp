/*
 * Tests the Store by itself, built from a preferences file in a fixture directory and given no
 * links. Creating it is already a step under test: it loads the file, records the running version
 * and decides whether to show release notes, so tests that need a certain file write it before
 * `make_store`. Toasts expire as the test scheduler is advanced, and prompt answers arrive when UI
 * events are processed, which lets tests check the state just before and just after. The rest
 * covers navigation, saved preferences, modal dialogs and the global handle.
 */
#include "ui/state/store.hpp"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <fstream>
#include <sstream>

#include "product.hpp"
#include "support/fixture_home.hpp"
#include "support/ui_runtime.hpp"
#include "ui/state/store_handle.hpp"

namespace {

using halvane::ui::state::ActivityTab;
using halvane::ui::state::JustUpdated;
using halvane::ui::state::PageKind;
using halvane::ui::state::Prefs;
using halvane::ui::state::PrefsFile;
using halvane::ui::state::SettingsTab;
using halvane::ui::state::Store;
using test_support::process_ui_events;
using namespace std::chrono_literals;

// Taken from the product and not written out, so the cases below keep their meaning when the
// version changes.
const std::string kRunning(product::kVersion);

class StoreTest : public ::testing::Test {
 protected:
  std::filesystem::path prefs_path() const { return home_.path() / "desktop-ui.json"; }
  void write_prefs(const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // Store reads it. Binary mode keeps the bytes exactly as given.
    std::ofstream(prefs_path(), std::ios::binary) << bytes;
  }
  std::string read_prefs() const {
    std::ifstream in(prefs_path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Loads through a new PrefsFile, so checks see what is on disk and not what the Store holds in
  // memory.
  Prefs stored_prefs() const { return PrefsFile(prefs_path()).load(); }
  std::unique_ptr<Store> make_store() { return std::make_unique<Store>(PrefsFile(prefs_path())); }

  test_support::FixtureHome home_;
  test_support::TestRuntime rt_;
};

Prefs previous_run(std::string version,
                   std::optional<std::pair<std::string, std::string>> notes = std::nullopt) {
  Prefs p;
  // A setting that has nothing to do with versions, there to show that the bookkeeping leaves it
  // alone.
  p.theme = "dark";
  p.last_version = std::move(version);
  p.pending_notes = std::move(notes);
  return p;
}

// Without `file` no preferences file exists at the start. Without `just_updated` the Store must
// report no update, which differs from a JustUpdated with empty notes: there an update is
// reported, but there is no text to show.
struct Bookkeeping {
  const char* name;
  std::optional<Prefs> file;
  std::optional<JustUpdated> just_updated;
};

void PrintTo(const Bookkeeping& c, std::ostream* os) { *os << c.name; }

class VersionBookkeeping : public StoreTest, public ::testing::WithParamInterface<Bookkeeping> {};

TEST_P(VersionBookkeeping, RecordsTheRunningVersionAndShowsNotesOnce) {
  const auto& c = GetParam();
  if (c.file) write_prefs(c.file->serialize());
  auto store = make_store();

  const auto& shown = store->state().just_updated;
  ASSERT_EQ(shown.has_value(), c.just_updated.has_value());
  if (shown) {
    EXPECT_EQ(shown->version, c.just_updated->version);
    EXPECT_EQ(shown->notes, c.just_updated->notes);
  }
  // The same result is expected in every case: other settings stay, the running version is
  // recorded, and pending notes are removed even if they were not shown, so a later start cannot
  // bring them up.
  Prefs expected = c.file.value_or(Prefs{});
  expected.last_version = kRunning;
  expected.pending_notes.reset();
  EXPECT_EQ(stored_prefs(), expected);
  EXPECT_EQ(store->state().prefs, expected);
}

// Must stand below `kRunning`, as objects at namespace scope in one file are initialized in order.
// The spaces and the line break around the text show whether notes are kept untrimmed.
const auto kNotes = std::pair(kRunning, std::string("  修复了若干问题\n"));

// Only a stored version older than the running one counts as an update, and "v0.0.1" shows that a
// leading v is accepted. Notes are then passed on if they are filed under the running version and
// are not blank, where the full-width space U+3000 counts as blank too. After a downgrade or with
// the same version nothing is shown, although matching notes are there.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionBookkeeping,
    ::testing::Values(
        Bookkeeping{"FirstRun", std::nullopt, std::nullopt},
        Bookkeeping{"OlderWithNotesKeptUntrimmed", previous_run("0.0.1", kNotes),
                    JustUpdated{kRunning, kNotes.second}},
        Bookkeeping{"OlderWithNotesForAnotherVersion",
                    previous_run("0.0.1", std::pair(std::string("0.0.2"), kNotes.second)),
                    JustUpdated{kRunning, std::nullopt}},
        Bookkeeping{"OlderWithBlankNotes",
                    previous_run("v0.0.1", std::pair(kRunning, std::string(" \n\t\u3000"))),
                    JustUpdated{kRunning, std::nullopt}},
        Bookkeeping{"Downgrade", previous_run("999.0.0", kNotes), std::nullopt},
        Bookkeeping{"SameVersionWithNotes", previous_run(kRunning, kNotes), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, SameVersionWithoutNotesDoesNotRewriteTheFile) {
  const std::string compact = R"({"last_version":")" + kRunning + R"(","theme":"dark"})";
  write_prefs(compact);
  auto store = make_store();
  // Compared byte for byte, so a rewrite with equal values but another layout would be noticed as
  // well.
  EXPECT_EQ(read_prefs(), compact);
  EXPECT_EQ(store->state().prefs.theme, "dark");
  EXPECT_FALSE(store->state().just_updated);
}

TEST_F(StoreTest, InvalidFileIsReplacedWithDefaults) {
  // The repeated key makes the whole file invalid. Both copies agree, yet the theme goes back to
  // its default instead of being taken from either.
  write_prefs(R"({"theme":"dark","theme":"dark"})");
  auto store = make_store();
  EXPECT_EQ(store->state().prefs.theme, "");
  EXPECT_EQ(stored_prefs().last_version, kRunning);
}

TEST_F(StoreTest, FiveToastsKeepTheNewestFourAndEveryTimerNotifies) {
  auto store = make_store();
  QSignalSpy changed(store.get(), &Store::changed);
  for (int i = 1; i <= 5; ++i) store->push_toast(QString::number(i), {});
  EXPECT_EQ(changed.count(), 5);

  std::vector<std::uint64_t> ids;
  for (const auto& t : store->state().toasts) ids.push_back(t.id);
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{2, 3, 4, 5}));

  rt_.scheduler().advance(3200ms);
  // At 3200 ms all five timers have fired, including that of toast 1, which was no longer in the
  // list: five pushes and five timers make ten notifications.
  EXPECT_TRUE(store->state().toasts.empty());
  EXPECT_EQ(changed.count(), 10) << "the pushed-out toast's timer notifies too";
}

TEST_F(StoreTest, ErrorToastsStaySixSecondsOthersThreePointTwo) {
  using halvane::ui::state::ToastKind;
  auto store = make_store();
  store->push_toast("ok", ToastKind::Success);
  store->push_toast("failed", ToastKind::Error);
  store->push_toast("note", ToastKind::Info);
  const auto texts = [&] {
    QStringList shown;
    for (const auto& t : store->state().toasts) shown << t.text;
    return shown;
  };

  // The steps add up to 3199, 3200, 5999 and 6000 ms, so each lifetime is checked one millisecond
  // before its end and exactly at it.
  rt_.scheduler().advance(3199ms);
  EXPECT_EQ(texts(), (QStringList{"ok", "failed", "note"}));
  rt_.scheduler().advance(1ms);
  EXPECT_EQ(texts(), QStringList{"failed"});
  rt_.scheduler().advance(2799ms);
  EXPECT_EQ(texts(), QStringList{"failed"});
  rt_.scheduler().advance(1ms);
  EXPECT_EQ(texts(), QStringList{});
}

TEST_F(StoreTest, ToastTimerOfADestroyedStoreDoesNothing) {
  auto store = make_store();
  store->push_toast("gone", {});
  const auto fired = rt_.scheduler().fired();
  // Without a waiting timer the rest would prove nothing. The 10 seconds below exceed both toast
  // lifetimes, so a timer that was still armed would fire and raise the count.
  ASSERT_GT(rt_.scheduler().pending(), 0u);
  store.reset();
  rt_.scheduler().advance(10s);
  EXPECT_EQ(rt_.scheduler().fired(), fired) << "a timer ran for the destroyed Store";
}

struct Asker : QObject {
  std::vector<bool> answers;
  void ask(Store& store, const char* title) {
    // Giving `this` to `then` ties the callback to the asker's life, which it needs because it
    // writes into `answers`. Keeping every answer in a list would also reveal one that came twice.
    store.confirm(title, "body", "ok", true).then(this, [this](bool yes) {
      answers.push_back(yes);
    });
  }
};

TEST_F(StoreTest, ANewPromptAnswersThePendingOneNo) {
  auto store = make_store();
  Asker first, second;
  first.ask(*store, "first");
  // Replaces the prompt that is still open. The first asker then gets its "no" when events are
  // processed, while the second has no answer yet.
  second.ask(*store, "second");
  process_ui_events();
  EXPECT_EQ(first.answers, std::vector<bool>{false});
  EXPECT_TRUE(second.answers.empty());
  ASSERT_TRUE(store->state().confirm);
  EXPECT_EQ(store->state().confirm->title, "second");
  EXPECT_TRUE(store->state().confirm->danger);

  store->answer_confirm_yes();
  EXPECT_TRUE(second.answers.empty()) << "the asker never runs inside the answering click";
  process_ui_events();
  EXPECT_EQ(second.answers, std::vector<bool>{true});
  EXPECT_FALSE(store->state().confirm);
}

TEST_F(StoreTest, AnsweringWithNothingPendingDoesNotNotify) {
  auto store = make_store();
  QSignalSpy changed(store.get(), &Store::changed);
  store->answer_confirm_yes();
  store->answer_confirm_no();
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(StoreTest, AnswerForAnAskerThatIsGoneIsDropped) {
  auto store = make_store();
  auto* asker = new Asker;
  asker->ask(*store, "q");
  // Goes while its question is still open. Delivering the answer now would write into freed
  // memory, but the prompt itself must still close.
  delete asker;
  store->answer_confirm_no();
  process_ui_events();
  EXPECT_FALSE(store->state().confirm);
}

TEST_F(StoreTest, NavigateBeforeSignInAndRegistrationChangesNothing) {
  struct Case {
    const char* name;
    std::optional<api::Status> status;
  };
  // Each status here meets just one of the two conditions, so neither being signed in nor being
  // registered is enough by itself.
  api::Status signed_out;
  signed_out.device_registered = true;
  api::Status unregistered;
  unregistered.logged_in = true;
  for (const Case& c : {Case{"no status", std::nullopt}, Case{"signed out", signed_out},
                        Case{"not registered", unregistered}}) {
    SCOPED_TRACE(c.name);
    auto store = make_store();
    // Applied before the spy is attached, so that a notification caused by the status is not
    // counted against `navigate`.
    if (c.status) store->apply_status(*c.status);
    QSignalSpy changed(store.get(), &Store::changed);
    store->navigate(PageKind::Settings, std::nullopt);
    // Tried with a tab as well, since a refused call must leave the tab alone and not only the
    // page.
    store->navigate(PageKind::Projects, SettingsTab::General);
    EXPECT_EQ(store->state().page, PageKind::Home);
    EXPECT_EQ(store->state().settings_tab, SettingsTab::Account);
    EXPECT_EQ(changed.count(), 0);
  }

  auto store = make_store();
  QSignalSpy changed(store.get(), &Store::changed);

  // `open_settings` is not held to those conditions: it works on a Store that has had no status,
  // and page and tab change under one notification.
  store->open_settings(SettingsTab::About);
  EXPECT_EQ(store->state().page, PageKind::Settings);
  EXPECT_EQ(store->state().settings_tab, SettingsTab::About);
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(StoreTest, NavigateWithoutATabKeepsTheSettingsTab) {
  auto store = make_store();
  api::Status status;
  status.logged_in = true;
  status.device_registered = true;
  // Needed for the calls below to have any effect, since `navigate` does nothing until the user is
  // signed in and the device registered.
  store->apply_status(status);
  store->navigate(PageKind::Settings, SettingsTab::Device);
  store->navigate(PageKind::Home, std::nullopt);
  store->navigate(PageKind::Settings, std::nullopt);
  EXPECT_EQ(store->state().settings_tab, SettingsTab::Device);
  store->navigate(PageKind::Settings, SettingsTab::About);
  EXPECT_EQ(store->state().settings_tab, SettingsTab::About);
}

TEST_F(StoreTest, OpenJobShowsTheJobsTab) {
  auto store = make_store();
  // Works without any status, unlike `navigate`, and sets the page, the tab and the job together.
  store->open_job("job-7");
  EXPECT_EQ(store->state().page, PageKind::Activity);
  EXPECT_EQ(store->state().activity_tab, ActivityTab::Jobs);
  EXPECT_EQ(store->state().open_job, "job-7");
}

TEST_F(StoreTest, PreferenceSettersSaveTheWholeRecord) {
  auto store = make_store();
  store->set_theme(style::ThemeMode::Dark);
  store->toggle_sidebar();
  store->dismiss_announcement("维护");
  // The whole record is compared after three setters, so one that overwrote what another had saved
  // would show. The version was put there when the Store was created.
  Prefs expected;
  expected.theme = "dark";
  expected.sidebar_collapsed = true;
  expected.announcement_dismissed = "维护";
  expected.last_version = kRunning;
  EXPECT_EQ(stored_prefs(), expected);
  EXPECT_EQ(store->state().prefs, expected);
}

TEST_F(StoreTest, PostponingWithoutAnOfferClosesTheDialogWithoutWriting) {
  auto store = make_store();
  store->show_update_dialog();
  // Read only after the Store's start has written its version, so a difference could come from the
  // postponing alone.
  const std::string before = read_prefs();
  store->postpone_update();
  EXPECT_FALSE(store->state().update_modal_open);
  EXPECT_EQ(read_prefs(), before);
}

TEST_F(StoreTest, ModalDialogsAreReleasedWhenReplacedOrClosed) {
  auto store = make_store();
  // A QPointer turns null when its widget is destroyed, so the release can be checked without
  // touching freed memory.
  QPointer<QWidget> first = new QWidget;
  QPointer<QWidget> second = new QWidget;
  store->open_modal(first);
  // The busy flag belongs to the first dialog; if it outlived the replacement, the second would
  // start out busy.
  store->set_modal_busy(true);
  store->open_modal(second);
  EXPECT_FALSE(store->state().modal_busy);
  // The release is a deferred deletion, which normally waits for the event loop. None is running
  // here, so the test sends those events itself, and does so again after `close_modal`.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(first);
  EXPECT_EQ(store->state().modal, second);

  store->close_modal();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(second);
  EXPECT_FALSE(store->state().modal);
}

TEST(StoreHandle, ToastReachesTheInstalledStore) {
  test_support::FixtureHome home;
  test_support::TestRuntime rt;
  halvane::ui::state::StoreHandle::install(
      std::make_unique<Store>(PrefsFile(home.path() / "desktop-ui.json")));
  halvane::ui::state::toast("已清空", halvane::ui::state::ToastKind::Info);
  const auto& toasts = halvane::ui::state::StoreHandle::get().state().toasts;
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].text, "已清空");
  // The handle owns the Store beyond this scope. Without the reset it would outlive the runtime
  // and the directory it was built on, and would still be installed for later tests.
  halvane::ui::state::StoreHandle::reset();
}

}  // namespace
