// The memory settings card on a scripted core: the switches move only after a save and a fresh
// read, one save at a time, and the global file below them.
#include "ui/pages/memory/memory_settings.hpp"

#include "memory_fixture.hpp"
#include "ui/widgets/controls.hpp"

namespace {

using namespace memory_test;
using halvane::ui::pages::memory::create_memory_sections;
using halvane::ui::pages::memory::MemorySettings;

class MemorySettingsTest : public MemoryFixture {
 protected:
  // One queued reply serves both reads the card starts, the global file's and the settings'.
  MemorySettings* open_card(bool enabled, bool auto_inject) {
    Info info;
    info.enabled = enabled;
    info.auto_inject = auto_inject;
    core_.ok(kLoad, info.json());
    return show(create_memory_sections(store()));
  }
  widgets::Switch* sw(const QString& id) const { return find<widgets::Switch>(id); }
  void serve(bool enabled, bool auto_inject) {
    Info info;
    info.enabled = enabled;
    info.auto_inject = auto_inject;
    core_.ok(kLoad, info.json());
  }
};

TEST_F(MemorySettingsTest, EnablingSendsNullForTheOtherAndTheSwitchWaitsForTheReload) {
  // Memory starts off while auto-inject is stored as on, so the second switch has a stored value
  // that differs from what it shows.
  MemorySettings* card = open_card(false, true);
  EXPECT_EQ(bodies(kLoad), (std::vector<std::string>{R"({"project":null})", R"({"project":null})"}))
      << "the global file and the settings";
  EXPECT_FALSE(sw("mem-enabled")->on());
  EXPECT_FALSE(sw("mem-auto")->on()) << "shown off while memory is off";
  EXPECT_TRUE(sw("mem-auto")->inert());
  click("mem-auto");
  EXPECT_FALSE(card->saving());

  core_.ok(kSettings, R"({"enabled":true,"auto_inject":true})");
  serve(true, true);
  click("mem-enabled");
  EXPECT_TRUE(card->saving());
  EXPECT_TRUE(sw("mem-enabled")->inert());
  // Called directly because a click on the inert switch would not reach the card; this way the
  // card's own check for a running save is tested.
  card->request_memory_settings_save(false, std::nullopt);
  ASSERT_EQ(rt_.executor().pending(), 1u) << "a second save waits for nothing: it is dropped";
  // Runs the save alone. Handling the events then delivers its answer and leaves the reload
  // pending, which exposes the moment between the two; settle() here would skip it.
  rt_.executor().run_all();
  test_support::process_ui_events();
  EXPECT_EQ(bodies(kSettings), std::vector<std::string>{R"({"enabled":true,"auto_inject":null})"});
  EXPECT_EQ(toasts().back(), (ShownToast{"已保存，新的对话生效", ToastKind::Success}));
  EXPECT_FALSE(sw("mem-enabled")->on()) << "the switch moves with the reload, not the save";
  settle();
  EXPECT_TRUE(sw("mem-enabled")->on());
  // No save touched auto-inject: its stored value shows again now that memory is on.
  EXPECT_TRUE(sw("mem-auto")->on());
  EXPECT_FALSE(sw("mem-auto")->inert());

  serve(true, false);
  click("mem-auto");
  settle();
  EXPECT_EQ(bodies(kSettings).back(), R"({"enabled":null,"auto_inject":false})");
  EXPECT_FALSE(sw("mem-auto")->on());
}

TEST_F(MemorySettingsTest, AFailedSaveKeepsTheSwitchesAndTheNextSaveClearsTheError) {
  MemorySettings* card = open_card(true, true);
  core_.on(kSettings, {error_reply(500, "x", "设置没有保存成功，请稍后重试。")});
  click("mem-enabled");
  settle();
  EXPECT_EQ(card->error(), "设置没有保存成功，请稍后重试。");
  EXPECT_NE(find("mem-settings-error"), nullptr);
  EXPECT_TRUE(sw("mem-enabled")->on());
  EXPECT_TRUE(toasts().empty());
  // Checked without settle(): the error goes when the new save starts, before any answer.
  click("mem-enabled");
  EXPECT_TRUE(card->error().empty());
}

TEST_F(MemorySettingsTest, AFailedFirstLoadShowsNeitherSwitchesNorTheGlobalFile) {
  core_.on(kLoad, {error_reply(500, "x", "读取记忆设置失败，请稍后重试。")});
  MemorySettings* card = show(create_memory_sections(store()));
  EXPECT_EQ(card->error(), "读取记忆设置失败，请稍后重试。");
  EXPECT_FALSE(sw("mem-enabled")->isVisibleTo(card));
  EXPECT_FALSE(card->global_file()->isVisibleTo(card));
  // The loading text is looked for among the labels visible within the card, since it has to stay
  // there beside the error after a failed first read.
  bool loading = false;
  for (auto* l : card->findChildren<QLabel*>())
    loading |= l->isVisibleTo(card) && l->text() == "正在读取…";
  EXPECT_TRUE(loading);
}

TEST_F(MemorySettingsTest, TheGlobalFileStartsFromItsTemplate) {
  MemorySettings* card = open_card(false, false);
  ASSERT_TRUE(card->global_file()->isVisibleTo(card));
  EXPECT_EQ(find("mem-off"), nullptr) << "the off note is for project files";
  click("mem-new");
  ASSERT_NE(editor(), nullptr);
  // This is the global entry of the templates in Info, offered because the default global file
  // does not exist.
  EXPECT_EQ(editor()->toPlainText(), "# 偏好\n");
  core_.ok(kSave, R"({"revision":"r1"})");
  click("mem-save");
  settle();
  // The empty base_revision repeats the revision that was loaded, that of a file not yet created;
  // project is null because the global file belongs to no project.
  EXPECT_EQ(bodies(kSave),
            std::vector<std::string>{
                R"({"project":null,"target":"global","content":"# 偏好\n","base_revision":""})"});
}

}  // namespace
