// The activity page over a Store that holds the full 300 calls: building and painting it, one
// keystroke in its search box, one tick of the Store's clock, and the resident memory. Run under
// QT_QPA_PLATFORM=offscreen (or a display).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ui/pages/activity/activity.hpp"
#include "ui/runtime.hpp"
#include "ui/state/store.hpp"
#include "ui/style/pal.hpp"

namespace {

using namespace halvane::ui;

QApplication& app() {
  static int argc = 1;
  static char name[] = "bench_ui_activity_page";
  static char* argv[] = {name, nullptr};
  static QApplication* instance = new QApplication(argc, argv);
  return *instance;
}

Runtime& runtime() {
  app();
  static const std::unique_ptr<Runtime> rt = make_production_runtime();
  return *rt;
}

std::filesystem::path prefs_path() {
  static const std::filesystem::path dir = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "halvane-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return std::filesystem::path(pattern);
  }();
  return dir / "desktop-ui.json";
}

// 300 calls of every category over the last hours, one in ten still running.
api::CallPage page_of(std::size_t count, std::int64_t now_ms) {
  static const char* kinds[] = {"shell", "read", "edit", "search", "git", "mcp"};
  api::CallPage page;
  page.epoch = 1;
  page.rev = count;
  page.reset = true;
  for (std::size_t i = count; i >= 1; --i) {
    api::CallEvent e;
    e.id = i;
    e.rev = i;
    e.ts_ms = now_ms - std::int64_t(count - i) * 60'000;
    e.tool = "run_shell";
    e.kind = kinds[i % 6];
    e.summary = "npm test --workspace packages/core " + std::to_string(i);
    e.args = R"({"command":"npm test","cwd":"/home/alice/project"})";
    e.state = i % 10 == 0 ? "running" : i % 7 == 0 ? "error" : "ok";
    e.project = i % 2 ? "p-app" : "p-web";
    e.duration_ms = 1200;
    page.events.push_back(std::move(e));
  }
  return page;
}

long max_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The Store needs the runtime installed before it is made.
struct Fixture {
  Fixture() {
    style::install_pal(style::Pal::light());
    store.apply_call_page(page_of(300, store.state().now_ms));
  }
  Runtime& rt = runtime();
  state::Store store{state::PrefsFile(prefs_path())};
};

// The page built, laid out and painted with its first 50 rows.
void BM_ActivityFirstPaint(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    pages::activity::Activity page(f.store);
    page.resize(1120, 900);
    page.show();
    QApplication::processEvents();
    QImage frame = page.grab().toImage();
    benchmark::DoNotOptimize(frame.bits());
  }
  state.counters["calls"] = double(f.store.state().events.size());
}
BENCHMARK(BM_ActivityFirstPaint)->Unit(benchmark::kMillisecond);

// One character typed into or taken from the search, and the page brought in line.
void BM_ActivitySearchKeystroke(benchmark::State& state) {
  Fixture f;
  pages::activity::Activity page(f.store);
  page.resize(1120, 900);
  page.show();
  QApplication::processEvents();
  auto* search = page.findChild<QLineEdit*>("act-search");
  bool longer = false;
  for (auto _ : state) {
    search->setText(longer ? "npm 1" : "npm");
    longer = !longer;
    QApplication::processEvents();
  }
}
BENCHMARK(BM_ActivitySearchKeystroke)->Unit(benchmark::kMicrosecond);

// The Store's one-second tick while calls run: every time cell of the page moves on.
void BM_ActivityTick(benchmark::State& state) {
  Fixture f;
  pages::activity::Activity page(f.store);
  page.resize(1120, 900);
  page.show();
  QApplication::processEvents();
  for (auto _ : state) {
    f.store.tick();
    QApplication::processEvents();
  }
  state.counters["max_rss_MiB"] = double(max_rss_kib()) / 1024;
}
BENCHMARK(BM_ActivityTick)->Unit(benchmark::kMicrosecond);

}  // namespace
