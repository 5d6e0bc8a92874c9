/*
 * Follows a call from its data to its one-line row. The first half is about choosing: matched_job
 * looks for the call's background job in a list, and call_glyph picks spinner or icon from the job
 * if there is one, else from the call. The second half builds real widgets, turning a call into a
 * compact model at a given time and rendering that. Those tests find the parts by object name and
 * read their texts and ink property, so the names are part of what is checked.
 */
#include <QLabel>

#include "home_fixture.hpp"
#include "ui/parts/call_cells.hpp"
#include "ui/parts/call_look.hpp"
#include "ui/parts/compact_row.hpp"
#include "ui/widgets/elided_label.hpp"
#include "ui/widgets/icon_view.hpp"
#include "ui/widgets/spinner.hpp"

namespace {

using halvane::ui::parts::call_glyph;
using halvane::ui::parts::Glyph;
using halvane::ui::parts::matched_job;
using home_test::HomeFixture;
using style::Icon;
using text::Tone;

// The fixed time goes with the default now_ms of CompactRow::row(), which is 65 seconds later.
api::CallEvent call(std::uint64_t id, std::string state, std::string kind = "shell") {
  api::CallEvent c;
  c.id = id;
  c.state = std::move(state);
  c.kind = std::move(kind);
  c.tool = "run_shell";
  c.ts_ms = 1'700'000'000'000;
  return c;
}

api::CallEvent background(std::string job_id) {
  api::CallEvent c = call(1, "background");
  c.job_id = std::move(job_id);
  return c;
}

api::ActivityJob job(std::string id, std::string status) {
  api::ActivityJob j;
  j.job_id = std::move(id);
  j.status = std::move(status);
  return j;
}

// Without a job_status the list has no job of that id, which is how a job that is no longer known
// is tested.
struct GlyphCase {
  const char* name;
  api::CallEvent call;
  std::optional<std::string> job_status;  // a job with the call's id in the list
  Glyph glyph;
};

// GoogleTest finds this by argument lookup and prints the case's name; without it a failure would
// dump the struct's bytes.
void PrintTo(const GlyphCase& c, std::ostream* os) { *os << c.name; }

class GlyphTable : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(GlyphTable, FromTheCallOrItsJob) {
  const GlyphCase& c = GetParam();
  // A failed job of another call is in the list each time. A lookup that ignored the id would give
  // calls the red cross of that job.
  std::vector<api::ActivityJob> jobs{job("other", "failed")};
  if (c.job_status) jobs.push_back(job("j1", *c.job_status));
  EXPECT_EQ(call_glyph(c.call, matched_job(c.call, &jobs)), c.glyph);
}

// `{true}` is the running glyph, with icon and tone left at their defaults. A job asked to stop
// still counts as running, and a background call whose job is gone gets a clock. The names become
// part of the test names, where GoogleTest allows only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Calls, GlyphTable,
    ::testing::Values(
        GlyphCase{"running", call(1, "running"), std::nullopt, {true}},
        GlyphCase{"ok", call(1, "ok"), std::nullopt, {false, Icon::check, Tone::Ok}},
        GlyphCase{"error", call(1, "error"), std::nullopt, {false, Icon::x, Tone::Err}},
        GlyphCase{"partial", call(1, "partial"), std::nullopt, {false, Icon::alert, Tone::Warn}},
        GlyphCase{"unknown", call(1, "aborted"), std::nullopt, {false, Icon::alert, Tone::Neutral}},
        GlyphCase{"job_gone", background("j1"), std::nullopt, {false, Icon::clock, Tone::Warn}},
        GlyphCase{"job_live", background("j1"), "stop_requested", {true}},
        GlyphCase{"job_done", background("j1"), "succeeded", {false, Icon::check, Tone::Ok}},
        GlyphCase{"job_timed_out", background("j1"), "timed_out", {false, Icon::x, Tone::Err}},
        GlyphCase{
            "job_cancelled", background("j1"), "cancelled", {false, Icon::alert, Tone::Neutral}},
        // Only a background call is matched with a job.
        GlyphCase{"ok_with_job_id",
                  [] {
                    // The job it names is in the list and running, yet the glyph stays a check
                    // mark: a finished call answers for itself.
                    auto c = call(1, "ok");
                    c.job_id = "j1";
                    return c;
                  }(),
                  "running",
                  {false, Icon::check, Tone::Ok}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CallLook, KindIconsAndCategoryColours) {
  using halvane::ui::parts::kind_icon;
  EXPECT_EQ(kind_icon("process"), Icon::terminal);
  EXPECT_EQ(kind_icon("review"), Icon::search);
  EXPECT_EQ(kind_icon("computer"), Icon::monitor);
  EXPECT_EQ(kind_icon("session"), Icon::info);
  // An unknown kind falls back to the same icon as "session", so this lookup still gives a usable
  // result.
  EXPECT_EQ(kind_icon("Shell"), Icon::info) << "kinds compare exactly";
  const auto other = halvane::ui::parts::category_colours(text::CallCategory::Other);
  // The stripe uses the info colour at 0.55, while the pill's text has a role of its own at full
  // strength.
  EXPECT_EQ(other.stripe, style::Ink(style::Role::info, 0.55f));
  EXPECT_EQ(other.pill_text, style::Role::info_text);
}

class CompactRow : public HomeFixture {
 protected:
  QWidget* row(const api::CallEvent& c, std::optional<QString> chip = std::nullopt,
               std::int64_t now_ms = 1'700'000'000'000 + 65'000) {
    using namespace halvane::ui::parts;
    return show(render_compact_call_row(compact_call_model(c, now_ms, chip, nullptr, true)));
  }
  static QString title(QWidget* row) {
    return row->findChild<widgets::ElidedLabel*>("call-title")->full_text();
  }
  // An ElidedLabel may show a shortened text when the row is narrow, so its full text is read
  // instead. Plain labels have just text().
  static QStringList labels(QWidget* row) {
    QStringList out;
    for (QLabel* label : row->findChildren<QLabel*>()) {
      auto* elided = qobject_cast<widgets::ElidedLabel*>(label);
      out << (elided ? elided->full_text() : label->text());
    }
    return out;
  }
};

TEST_F(CompactRow, ShowsTheCallOnOneLine) {
  api::CallEvent c = call(42, "error");
  c.summary = "cargo build\nrelease\r";
  c.duration_ms = 1500;
  QWidget* r = row(c, "demo");
  EXPECT_EQ(r->objectName(), "call-c-42");
  ASSERT_NE(r->findChild<QWidget*>("glyph-c-42"), nullptr);
  // The line break inside the summary became a space, but the carriage return at its end is kept
  // as it is.
  EXPECT_EQ(title(r), "cargo build release\r");
  EXPECT_EQ(r->findChild<QLabel*>("call-title")->property("ink").toString(), "err_text");
  const QStringList texts = labels(r);
  EXPECT_TRUE(texts.contains("$")) << "the prompt of a shell command";
  // The default now_ms is 65 seconds after the call, which rounds down to one minute.
  EXPECT_TRUE(texts.contains("1 分钟前"));
  EXPECT_TRUE(texts.contains("demo"));
  EXPECT_NE(r->findChild<QWidget*>("call-chip"), nullptr);
}

TEST_F(CompactRow, WithoutSummaryTheToolNameIsFaint) {
  // The error state is included because it colours a title that comes from a summary. A tool name
  // standing in for one stays faint whatever the state.
  for (const char* state : {"ok", "error"}) {
    SCOPED_TRACE(state);
    api::CallEvent c = call(7, state, "read");
    QWidget* r = row(c);
    EXPECT_EQ(title(r), "run_shell");
    EXPECT_EQ(r->findChild<QLabel*>("call-title")->property("ink").toString(), "text_faint");
    EXPECT_FALSE(labels(r).contains("$"));
    EXPECT_TRUE(labels(r).contains("—")) << "no duration known";
    EXPECT_EQ(r->findChild<QWidget*>("call-chip"), nullptr);
  }
}

TEST_F(CompactRow, ARunningCallCountsUpFromItsStart) {
  api::CallEvent c = call(9, "running", "script");
  c.duration_ms = 500;  // a running call's own duration is not yet its duration
  // The same call is drawn at two times, so the difference can come only from now_ms minus ts_ms:
  // 3,000 ms is shown with a decimal, 12,000 ms without.
  QWidget* early = row(c, std::nullopt, c.ts_ms + 3'000);
  QWidget* later = row(c, std::nullopt, c.ts_ms + 12'000);
  EXPECT_NE(early->findChild<widgets::Spinner*>(), nullptr);
  EXPECT_TRUE(labels(early).contains("3.0 s")) << labels(early).join('|').toStdString();
  EXPECT_TRUE(labels(later).contains("12 s")) << labels(later).join('|').toStdString();
  EXPECT_FALSE(labels(later).contains("500 ms"));
  EXPECT_TRUE(labels(later).contains("›"));
}

}  // namespace
