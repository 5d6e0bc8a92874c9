// The Store's share of the activity feed: applying a full page, and one tick while 300 events
// are held.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "ui/runtime.hpp"
#include "ui/state/activity_feed.hpp"
#include "ui/state/store.hpp"

namespace {

using halvane::ui::state::StoreState;

api::CallEvent event(std::uint64_t id, const char* state) {
  api::CallEvent e;
  e.id = id;
  e.rev = id;
  e.ts_ms = 1'700'000'000'000 + static_cast<std::int64_t>(id);
  e.tool = "run_shell";
  e.kind = "shell";
  e.category = "command";
  e.project = "halvane";
  e.summary = "npm test -- --reporter=dot";
  e.client = "claude-code";
  e.args = R"({"command":"npm test -- --reporter=dot","cwd":"/Users/me/projects/halvane"})";
  e.state = state;
  e.duration_ms = 1234;
  e.stdout_text = std::string(400, 'o');
  return e;
}

// Events first..first+count-1, a tenth of them still running.
api::CallPage page(std::uint64_t epoch, std::uint64_t first, std::uint64_t count) {
  api::CallPage p{epoch, first + count, false, 0, {}};
  for (std::uint64_t id = first; id < first + count; ++id) {
    p.events.push_back(event(id, id % 10 == 0 ? "running" : "ok"));
  }
  return p;
}

// 300 held events, then a page of 300 of which half update held ones and half are new.
void BM_MergePageOf300(benchmark::State& state) {
  StoreState held;
  halvane::ui::state::apply_activity_message(held, page(1, 1, 300));
  const auto next = page(1, 151, 300);
  for (auto _ : state) {
    state.PauseTiming();
    StoreState s;
    s.events = held.events;
    s.activity_epoch = held.activity_epoch;
    s.running_calls = held.running_calls;
    s.activity_loaded = true;
    auto message = next;
    state.ResumeTiming();
    benchmark::DoNotOptimize(halvane::ui::state::apply_activity_message(s, std::move(message)));
  }
}
BENCHMARK(BM_MergePageOf300);

// The first page, or one of a new epoch: 300 events replace the list.
void BM_ReplaceWithPageOf300(benchmark::State& state) {
  const auto first = page(1, 1, 300);
  for (auto _ : state) {
    state.PauseTiming();
    StoreState s;
    auto message = first;
    state.ResumeTiming();
    benchmark::DoNotOptimize(halvane::ui::state::apply_activity_message(s, std::move(message)));
  }
}
BENCHMARK(BM_ReplaceWithPageOf300);

// Timers and requests are dropped: only the tick's own work is measured.
class Dropping final : public halvane::ui::Scheduler, public halvane::ui::Executor {
 public:
  void after(std::chrono::milliseconds, QObject*, std::function<void()>) override {}
  void run(std::move_only_function<void()>) override {}
};

void BM_TickWith300Events(benchmark::State& state) {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  const auto folder =
      std::filesystem::temp_directory_path() / ("halvane-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  {
    halvane::ui::Runtime runtime(std::make_unique<halvane::ui::SystemClock>(),
                                 std::make_unique<Dropping>(), std::make_unique<Dropping>());
    halvane::ui::state::Store store(halvane::ui::state::PrefsFile(folder / "desktop-ui.json"));
    store.apply_call_page(page(1, 1, 300));
    std::uint64_t renders = 0;
    QObject::connect(&store, &halvane::ui::state::Store::changed, [&renders] { ++renders; });
    for (auto _ : state) store.tick();
    state.counters["renders"] = static_cast<double>(renders);
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_TickWith300Events);

}  // namespace
