// A project's memory panel: what its loads bring once the panel was closed.
#include "ui/pages/memory/memory_panel.hpp"

#include "memory_fixture.hpp"

namespace {

using namespace memory_test;
using halvane::ui::pages::memory::MemoryPanel;

using MemoryPanelTest = MemoryFixture;

// Both files of project p1 with this content.
std::string both_files(const std::string& content, const std::string& revision) {
  Info info;
  info.shared = mem_file("/w/a/.agents/MEMORY.md", content, revision);
  info.local = mem_file("/w/a/.agents/MEMORY.local.md", content, revision);
  return info.json();
}

TEST_F(MemoryPanelTest, LoadsAnsweredAfterThePanelClosedChangeNothing) {
  // Closing the panel deletes it; opening it again makes a new one.
  auto* closed = new MemoryPanel(store(), "p1", &window_);
  const std::size_t closed_loads = rt_.executor().pending();
  delete closed;
  auto* panel = new MemoryPanel(store(), "p1", &window_);
  view_ = panel;
  // The open panel's loads answer first ...
  core_.ok(kLoad, both_files("now", "r1"));
  while (rt_.executor().pending() > closed_loads) rt_.executor().run_job(closed_loads);
  test_support::process_ui_events();
  ASSERT_TRUE(panel->shared_file()->file() && panel->local_file()->file());
  // ... then the closed one's, with what the core says by then.
  core_.ok(kLoad, both_files("stale", "r2"));
  settle();
  EXPECT_EQ(core_.sent_to(kLoad).size(), 4u) << "the closed panel's loads ran";
  EXPECT_EQ(panel->shared_file()->file()->content, "now");
  EXPECT_EQ(panel->local_file()->file()->content, "now");
  EXPECT_TRUE(toasts().empty());
}

}  // namespace
