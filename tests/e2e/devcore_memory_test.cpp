// Memory files against the development core: saves over their revision, conflicts, removal.
#include <fstream>

#include "api/memory.hpp"
#include "api/projects.hpp"
#include "core_session.hpp"
#include "support/file_text.hpp"

namespace {

namespace fs = std::filesystem;

using test_support::file_text;

// Checks the memory files and their settings through the core and, where it matters, on disk.
// Every save names the revision it was based on, taken from get_memory or from the previous save,
// and a revision that no longer matches is refused, so a later editor cannot overwrite an earlier
// one unseen. The shared and local files live in the project's .agents folder, while the global
// one needs no project.
class DevCoreMemory : public e2e::CoreSession {};

TEST_F(DevCoreMemory, StaleSaveIsRefusedAndTheNewerContentKept) {
  start();
  const auto project = api::add_project(folder("app").string()).value();
  const auto shared = fs::path(project.path) / ".agents" / "MEMORY.md";

  // A file that does not exist yet still comes with a revision, which is what lets two first saves
  // conflict.
  const auto before = api::get_memory(project.id).value();
  ASSERT_TRUE(before.shared.has_value());
  EXPECT_EQ(before.shared->path, shared.string());
  EXPECT_FALSE(before.shared->exists);
  EXPECT_FALSE(before.templates.project.empty());

  // Two editors start from the same (missing) file; the first save wins.
  const auto first = api::save_memory(project.id, "project", "第一版", before.shared->revision);
  ASSERT_TRUE(first.has_value()) << first.error().message;
  // This save names the revision of the missing file, which the first save has already replaced.
  auto stale = api::save_memory(project.id, "project", "另一版", before.shared->revision);
  ASSERT_FALSE(stale.has_value());
  EXPECT_EQ(stale.error().code, "revision_conflict");
  EXPECT_EQ(stale.error().status, 409);
  EXPECT_NE(stale.error().message.find("重新载入"), std::string::npos) << stale.error().message;
  // The refused save must not have touched the file.
  EXPECT_EQ(file_text(shared), "第一版");

  const auto after = api::get_memory(project.id).value();
  // A save returns the new revision, so an editor can save again without loading first.
  EXPECT_EQ(after.shared->revision, first->revision);
  EXPECT_EQ(after.shared->content, "第一版");
  // Each of the three characters takes three bytes in UTF-8, so 3 characters make 9 bytes.
  EXPECT_EQ(after.shared->bytes, 9u);
  EXPECT_EQ(after.shared->chars, 3u);
  EXPECT_TRUE(after.shared->modified_ms.has_value());

  // Changed on disk behind the core's back: the revision moves with the content.
  std::ofstream(shared) << "手改的";
  EXPECT_EQ(api::save_memory(project.id, "project", "x", first->revision).error().code,
            "revision_conflict");
  // The revision is read again because the edit on disk made the one from the first save stale.
  const auto current = api::get_memory(project.id).value().shared->revision;
  // Saving empty content removes the file instead of leaving an empty one.
  const auto removed = api::save_memory(project.id, "project", "", current);
  ASSERT_TRUE(removed.has_value());
  EXPECT_FALSE(fs::exists(shared));
  EXPECT_FALSE(api::get_memory(project.id).value().shared->exists);
}

TEST_F(DevCoreMemory, TargetsAndSettings) {
  start();
  const auto project = api::add_project(folder("app").string()).value();
  const auto global = api::get_memory(std::nullopt).value();
  // Without a project there is only the global file, so the other two are absent, not empty.
  EXPECT_FALSE(global.shared.has_value());
  EXPECT_FALSE(global.local.has_value());
  EXPECT_TRUE(global.enabled);
  ASSERT_TRUE(api::save_memory(std::nullopt, "global", "偏好", global.global.revision).has_value());
  const auto local = api::get_memory(project.id).value().local->revision;
  ASSERT_TRUE(api::save_memory(project.id, "local", "本机", local).has_value());
  EXPECT_EQ(file_text(fs::path(project.path) / ".agents" / "MEMORY.local.md"), "本机");
  // The global file is part of a project's view as well.
  EXPECT_EQ(api::get_memory(project.id).value().global.content, "偏好");

  // The local file belongs to a project, so without one it is as invalid a target as the unknown
  // name on the next line.
  EXPECT_EQ(api::save_memory(std::nullopt, "local", "x", "").error().code, "invalid_target");
  EXPECT_EQ(api::save_memory(project.id, "other", "x", "").error().code, "invalid_target");
  EXPECT_EQ(api::get_memory("p404").error().code, "project_not_found");
  const auto limit = api::get_memory(std::nullopt).value().max_bytes;
  // One byte over the reported limit is enough, as 'x' is a single byte.
  EXPECT_EQ(api::save_memory(std::nullopt, "global", std::string(limit + 1, 'x'), "").error().code,
            "too_large");

  ASSERT_TRUE(api::set_memory_settings(false, std::nullopt).has_value());
  // The second start() shows that the setting was stored and not only held in memory. The value
  // passed as nullopt kept its earlier state.
  start();
  auto settings = api::get_memory(std::nullopt).value();
  EXPECT_FALSE(settings.enabled);
  EXPECT_TRUE(settings.auto_inject);
  // Now the other way round: enabled is left out and stays false.
  ASSERT_TRUE(api::set_memory_settings(std::nullopt, false).has_value());
  settings = api::get_memory(std::nullopt).value();
  EXPECT_FALSE(settings.enabled);
  EXPECT_FALSE(settings.auto_inject);
  EXPECT_TRUE(api::open_memory_file(project.id).has_value());
  EXPECT_TRUE(api::open_memory_file(std::nullopt).has_value());
}

}  // namespace
