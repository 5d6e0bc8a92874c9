// The pure parts of a call's row and detail: the note line under the title, the detail's
// message section, the text its copy button copies and the colour of the exit code.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "api/activity.hpp"
#include "fmt/call_args.hpp"
#include "ui/parts/call_detail.hpp"
#include "ui/parts/call_row.hpp"

namespace {

using halvane::ui::parts::CallNote;
using style::Role;

// An exit code left out is not the same as 0: ExitCodeInk passes 0 explicitly, and the message
// section depends on whether a code is there at all.
api::CallEvent call(std::string state, std::optional<std::string> message = std::nullopt,
                    std::optional<std::int64_t> exit_code = std::nullopt) {
  api::CallEvent c;
  c.id = 1;
  c.tool = "run_shell";
  c.kind = "shell";
  c.state = std::move(state);
  c.message = std::move(message);
  c.exit_code = exit_code;
  return c;
}

api::ActivityJob job(std::string status, std::optional<double> duration_ms,
                     std::optional<std::int64_t> exit_code = std::nullopt) {
  api::ActivityJob j;
  j.job_id = "j1";
  j.status = std::move(status);
  j.duration_ms = duration_ms;
  j.exit_code = exit_code;
  return j;
}

// A job, when given, decides the note, and the call's own message "x" is dropped. Without a job,
// an ok call shows its message only when its exit code is there and not 0; the other states show
// any message that isn't empty.
TEST(CallNote, FromTheJobElseFromTheMessageOfACallThatDidNotSimplySucceed) {
  struct Case {
    const char* name;
    api::CallEvent call;
    std::optional<api::ActivityJob> job;
    std::optional<CallNote> note;
  };
  // For the jobs, 75,000 ms reads as 1 minute 15 seconds, and exit code 2 is added after the time.
  // A missing duration and an exit code of 0 add nothing, so the last case is the bare status
  // text. A line break in a message becomes a space, since the note has one line.
  const Case cases[] = {
      {"no message", call("error"), std::nullopt, std::nullopt},
      {"empty message", call("error", ""), std::nullopt, std::nullopt},
      {"ok without exit code", call("ok", "fine"), std::nullopt, std::nullopt},
      {"ok with exit code 0", call("ok", "fine", 0), std::nullopt, std::nullopt},
      {"ok with exit code 1", call("ok", "no match", 1), std::nullopt,
       CallNote{"no match", Role::text_muted}},
      {"error, one line", call("error", "line 1\nline 2"), std::nullopt,
       CallNote{"line 1 line 2", Role::err_text}},
      {"partial", call("partial", "half"), std::nullopt, CallNote{"half", Role::warn_text}},
      {"running", call("running", "busy"), std::nullopt, CallNote{"busy", Role::info_text}},
      {"aborted", call("aborted", "stopped"), std::nullopt, CallNote{"stopped", Role::text_muted}},
      {"credential masked", call("error", "token hlv_ses_Secret1"), std::nullopt,
       CallNote{"token (已隐藏)", Role::err_text}},
      {"live job", call("background", "x"), job("running", 75'000),
       CallNote{"后台运行中 · 已 1 分 15 秒", Role::info_text}},
      {"failed job", call("background", "x"), job("failed", 3'000, 2),
       CallNote{"后台任务失败 · 3 秒 · 退出码 2", Role::err_text}},
      {"done job, no time, exit 0", call("background"), job("succeeded", std::nullopt, 0),
       CallNote{"后台任务已完成", Role::text_muted}},
  };
  for (const Case& c : cases) {
    // A null pointer stands for a call without a job. Otherwise the pointer goes into the case
    // table, which outlives the loop.
    EXPECT_EQ(halvane::ui::parts::call_note(c.call, c.job ? &*c.job : nullptr), c.note) << c.name;
  }
}

TEST(CallDetail, ALongMessageGetsItsSectionUnlessExitCodeAndErrorOutputTellIt) {
  // One character over the 90 that still do without a section of their own.
  const std::string long_message(91, 'm');
  struct Case {
    const char* name;
    api::CallEvent call;
    bool shown;
  };
  // Only the exit code and the error output together replace a long message. The cases below give
  // each of them alone as well, and then the section stays.
  api::CallEvent with_both = call("error", long_message, 1);
  with_both.stderr_text = "boom";
  api::CallEvent stderr_only = call("error", long_message);
  stderr_only.stderr_text = "boom";
  // 90 characters of three bytes each: more than 91 bytes, fewer than 91 characters.
  std::string ninety_chars;
  for (int i = 0; i < 90; ++i) ninety_chars += "说";
  const Case cases[] = {
      {"no message", call("error"), false},
      {"90 characters", call("error", std::string(90, 'm')), false},
      {"91 characters", call("error", long_message), true},
      {"90 characters in more bytes", call("error", ninety_chars), false},
      {"exit code without error output", call("error", long_message, 1), true},
      {"error output without exit code", stderr_only, true},
      {"exit code and error output", with_both, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(halvane::ui::parts::shows_message_section(c.call), c.shown) << c.name;
  }
}

TEST(CallDetail, CopyTakesTheCommandElseTheSummaryElseTheArgumentsMasked) {
  struct Case {
    const char* name;
    std::string summary;
    std::string args;
    std::optional<std::string> command;
    std::string copied;
  };
  // The first case has all three sources with different texts, so it shows that the command goes
  // before the summary. Masking applies to the command too, and it takes just the credential: the
  // closing quote after it has to survive.
  const Case cases[] = {
      {"command", "ls", R"({"command":"ls -la"})", "ls -la", "ls -la"},
      {"summary", "读取 a.txt", R"({"path":"a.txt"})", std::nullopt, "读取 a.txt"},
      {"raw arguments", "", R"({"path":"a.txt"})", std::nullopt, R"({"path":"a.txt"})"},
      {"masked command", "", "", "curl -H 'x: hlv_ses_Secret1'", "curl -H 'x: (已隐藏)'"},
  };
  for (const Case& c : cases) {
    api::CallEvent e = call("ok");
    e.summary = c.summary;
    e.args = c.args;
    std::optional<fmt::CallArgs> args;
    // Without a command the arguments stay nullopt, which sends detail_copy_text on to the summary
    // and, if that is empty, to the raw arguments.
    if (c.command) args = fmt::CallArgs{.copy_text = c.command};
    EXPECT_EQ(halvane::ui::parts::detail_copy_text(e, args), c.copied) << c.name;
  }
}

// The copied command must be the one that ran: only the secret's value is hidden.
TEST(CallDetailMask, CopiedCommandKeepsOrdinaryParametersAndHidesTheSecretOnes) {
  // Unlike the table above, this runs the real formatter on the raw JSON, so formatting and
  // masking are checked together. `keyword` contains "key" but keeps its value, while `api_key`
  // loses its own. The quote that closes the URL stays, as the shell command needs it.
  api::CallEvent e = call("ok");
  e.args = R"({"command":"curl 'https://api.example.com/search?keyword=x&api_key=y'"})";
  const auto args = fmt::format_call_args(e);
  // Without formatted arguments the copy would fall back to the raw JSON, and the comparison below
  // would fail for a misleading reason.
  ASSERT_TRUE(args.has_value());
  EXPECT_EQ(halvane::ui::parts::detail_copy_text(e, args),
            "curl 'https://api.example.com/search?keyword=x&api_key=(已隐藏)'");
}

TEST(CallDetail, ExitCodeInk) {
  struct Case {
    const char* state;
    std::int64_t code;
    Role ink;
  };
  // The code is looked at first: 0 gets the ok colour even if the call's state is error. Any other
  // code, -1 included, is red only for an error call; for ok and partial calls it keeps the plain
  // text colour, as with the exit code 1 of a search that found nothing.
  const Case cases[] = {
      {"ok", 0, Role::ok_text},      {"error", 0, Role::ok_text}, {"error", 2, Role::err_text},
      {"error", -1, Role::err_text}, {"ok", 1, Role::text},       {"partial", 1, Role::text},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(halvane::ui::parts::exit_code_ink(call(c.state, std::nullopt, c.code)), c.ink)
        << c.state << " " << c.code;
  }
}

}  // namespace
