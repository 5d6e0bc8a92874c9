// Decoding a full page of the activity feed, and one status call to the development core.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "api/decode.hpp"
#include "api/status.hpp"
#include "api/token.hpp"
#include "datadir/guard.hpp"
#include "sys/child.hpp"

namespace {

// The shape of a call page: 5 fields, of which a list of 19-field events.
struct Event {
  std::uint64_t id = 0;
  std::uint64_t rev = 0;
  std::int64_t ts_ms = 0;
  std::string tool, kind, category;
  // The members that page_of() fills with null (job_id, message, result) are optional here. An
  // empty stderr is still a string, so the decoder meets both a null and an empty text in each
  // event.
  std::optional<std::string> project;
  std::string summary;
  std::optional<std::string> client, session;
  std::string args, state;
  std::optional<std::int64_t> duration_ms, exit_code;
  std::optional<std::string> job_id, message, out, err, result;

  static constexpr std::string_view kName = "Event";
  // Each entry ties a JSON key to the member that receives it. The keys "stdout" and "stderr" go
  // to `out` and `err`, since the C library defines stdout and stderr as macros and members of
  // those names would clash with them.
  static constexpr auto fields() {
    using api::field;
    return std::tuple{field("id", &Event::id),
                      field("rev", &Event::rev),
                      field("ts_ms", &Event::ts_ms),
                      field("tool", &Event::tool),
                      field("kind", &Event::kind),
                      field("category", &Event::category),
                      field("project", &Event::project),
                      field("summary", &Event::summary),
                      field("client", &Event::client),
                      field("session", &Event::session),
                      field("args", &Event::args),
                      field("state", &Event::state),
                      field("duration_ms", &Event::duration_ms),
                      field("exit_code", &Event::exit_code),
                      field("job_id", &Event::job_id),
                      field("message", &Event::message),
                      field("stdout", &Event::out),
                      field("stderr", &Event::err),
                      field("result", &Event::result)};
  }
};

struct Page {
  std::uint64_t epoch = 0, rev = 0;
  bool reset = false;
  std::uint64_t running = 0;
  std::vector<Event> events;

  static constexpr std::string_view kName = "Page";
  static constexpr auto fields() {
    using api::field;
    return std::tuple{field("epoch", &Page::epoch), field("rev", &Page::rev),
                      field("reset", &Page::reset), field("running", &Page::running),
                      field("events", &Page::events)};
  }
};

// Ids run from 0 and revisions from 1000, so with 300 events the last revision is 1299, just below
// the page's fixed 1300. A larger count would need a higher page revision to keep that order.
api::Json page_of(int count) {
  api::Json events = api::Json::array();
  for (int i = 0; i < count; ++i) {
    events.push_back({{"id", i},
                      {"rev", 1000 + i},
                      {"ts_ms", 1765870000000 + i},
                      {"tool", "run_command"},
                      {"kind", "tool"},
                      {"category", "command"},
                      {"project", "/Users/me/code/halvane"},
                      {"summary", "cargo test --workspace"},
                      {"client", "assistant"},
                      {"session", "s-123"},
                      {"args", R"({"command":"cargo test --workspace","cwd":"/Users/me/code"})"},
                      {"state", "done"},
                      {"duration_ms", 1234},
                      {"exit_code", 0},
                      {"job_id", nullptr},
                      {"message", nullptr},
                      {"stdout", std::string(200, 'o')},
                      {"stderr", ""},
                      {"result", nullptr}});
  }
  return {{"epoch", 7}, {"rev", 1300}, {"reset", false}, {"running", 2}, {"events", events}};
}

void BM_DecodeCallPage300(benchmark::State& state) {
  // Built once, outside the loop, so that the timing covers the decoding and not the making of the
  // page.
  const auto page = page_of(300);
  for (auto _ : state) {
    auto decoded = api::decode<Page>(page);
    benchmark::DoNotOptimize(decoded);
  }
}
BENCHMARK(BM_DecodeCallPage300)->Unit(benchmark::kMicrosecond);

void BM_ParseAndDecodeCallPage300(benchmark::State& state) {
  // Serialized once before the loop. Each iteration then parses the text, decodes the result and
  // frees the temporary document, so the gap to BM_DecodeCallPage300 is roughly the cost of the
  // JSON text itself.
  const auto text = page_of(300).dump();
  for (auto _ : state) {
    auto decoded = api::decode<Page>(api::Json::parse(text));
    benchmark::DoNotOptimize(decoded);
  }
}
BENCHMARK(BM_ParseAndDecodeCallPage300)->Unit(benchmark::kMicrosecond);

// Needs the core's port to itself: run it inside `unshare -rn` after `ip link set lo up`, or
// where nothing else listens on 127.0.0.1:7616.
void BM_StatusRoundTrip(benchmark::State& state) {
  // The folder lies under the working directory and stays after the run. The variable is set with
  // the overwrite flag, so a value inherited from the shell does not apply to this process.
  const auto root = std::filesystem::current_path() / "bench-home";
  std::filesystem::create_directories(root);
  ::setenv("OSTREL_HOME", root.c_str(), 1);
  const auto data_dir = datadir::force_data_home().value().data_dir;
  sys::SpawnOptions options;
  options.program = std::filesystem::path(HALVANE_BIN_DIR) / "halvane-core";
  // The core gets the same directory that this process resolved, so both sides work on one data
  // home.
  options.args = {"--data-dir", data_dir.string()};
  auto core = sys::spawn(options);
  // Nothing has been started at this point, so returning early leaves no process to stop.
  if (!core) {
    state.SkipWithError("cannot start halvane-core");
    return;
  }
  std::optional<api::Status> last;
  // Polls until the core answers: at most 200 tries with 20 ms of sleep after each failure, so
  // about 4 seconds of waiting plus the time of the calls. The token is forgotten before each of
  // these tries, but not in the timed loop below.
  for (int attempt = 0; attempt < 200 && !last; ++attempt) {
    api::forget_local_api_token();
    if (auto status = api::get_status()) last = *status;
    if (!last) ::usleep(20000);
  }
  // There is no return here, unlike after a failed spawn: the core is running, and the kill and
  // wait at the end must still be reached to stop and reap it.
  if (!last) state.SkipWithError("halvane-core did not answer");
  for (auto _ : state) {
    if (!last) break;
    auto status = api::get_status();
    if (!status) state.SkipWithError(status.error().code.c_str());
    benchmark::DoNotOptimize(status);
  }
  (void)core->kill(SIGTERM);
  (void)core->wait();
}
BENCHMARK(BM_StatusRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
