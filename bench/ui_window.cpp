// The main window: from nothing to its first painted frame, and the resident memory of a window
// whose Store holds 300 activity events. Run under QT_QPA_PLATFORM=offscreen (or a display).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ui/runtime.hpp"
#include "ui/shell/main_window.hpp"
#include "ui/shell/shell.hpp"
#include "ui/state/store.hpp"
#include "ui/style/pal.hpp"

namespace {

using namespace halvane::ui;

QApplication& app() {
  static int argc = 1;
  static char name[] = "bench_ui_window";
  static char* argv[] = {name, nullptr};
  static QApplication* instance = new QApplication(argc, argv);
  return *instance;
}

Runtime& runtime() {
  app();
  static const std::unique_ptr<Runtime> rt = make_production_runtime();
  return *rt;
}

// A private folder of this run: the preferences file is written beside it.
std::filesystem::path prefs_path() {
  static const std::filesystem::path dir = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "halvane-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return std::filesystem::path(pattern);
  }();
  return dir / "desktop-ui.json";
}

api::Status ready_status() {
  api::Status s;
  s.runtime = "ready";
  s.tunnel = "online";
  s.logged_in = true;
  s.device_registered = true;
  return s;
}

api::CallPage page_of(std::size_t count) {
  api::CallPage page;
  page.epoch = 1;
  page.rev = count;
  for (std::size_t i = 1; i <= count; ++i) {
    api::CallEvent e;
    e.id = i;
    e.rev = i;
    e.ts_ms = 1'700'000'000'000 + std::int64_t(i) * 1000;
    e.tool = "run_command";
    e.kind = "command";
    e.category = "command";
    e.summary = "npm test --workspace packages/core";
    e.args = R"({"command":"npm test","cwd":"/home/alice/project"})";
    e.state = i % 10 == 0 ? "running" : "ok";
    page.events.push_back(std::move(e));
  }
  return page;
}

long max_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Store, window and shell created, shown, laid out and painted once.
void BM_FirstPaintedWindow(benchmark::State& state) {
  runtime();
  style::install_pal(style::Pal::light());
  for (auto _ : state) {
    state::Store store{state::PrefsFile(prefs_path())};
    store.apply_status(ready_status());
    shell::MainWindow window(store);
    window.resize(1120, 760);
    window.show();
    window.shell()->render_now();
    QImage frame = window.grab().toImage();
    benchmark::DoNotOptimize(frame.bits());
  }
}
BENCHMARK(BM_FirstPaintedWindow)->Unit(benchmark::kMillisecond);

// One Store change re-rendering a window whose Store holds the full 300 events.
void BM_RenderWith300Events(benchmark::State& state) {
  runtime();
  state::Store store{state::PrefsFile(prefs_path())};
  store.apply_status(ready_status());
  store.apply_call_page(page_of(300));
  shell::MainWindow window(store);
  window.resize(1120, 760);
  window.show();
  window.shell()->render_now();
  for (auto _ : state) {
    store.count_escape();
    window.shell()->render_now();
    QApplication::processEvents();
  }
  state.counters["events"] = double(store.state().events.size());
  state.counters["max_rss_MiB"] = double(max_rss_kib()) / 1024;
}
BENCHMARK(BM_RenderWith300Events)->Unit(benchmark::kMicrosecond);

}  // namespace
