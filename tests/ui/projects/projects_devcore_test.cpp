// The projects page on a live Store against the development core: adding a picked folder, the
// core's refusal of the same folder, and renaming, as the core records the requests.
#include "projects_devcore_fixture.hpp"

namespace {

using projects_test::ProjectsAgainstDevCore;

TEST_F(ProjectsAgainstDevCore, AddTheSameFolderTwiceThenRename) {
  const auto folder = home_.path() / "code" / "app";
  std::filesystem::create_directories(folder);
  add_through_picker(folder);
  ASSERT_TRUE(wait_for([&] { return toasted("已添加项目") && first_name() == "app"; }));
  const std::vector<api::Json> added{api::Json{{"path", folder.string()}}};
  EXPECT_EQ(recorded("POST", "/v1/projects"), added);
  EXPECT_TRUE(page_->error().empty());

  add_through_picker(folder);
  // The page renders after the reply is applied, so wait for the callout itself.
  ASSERT_TRUE(wait_for(
      [&] { return !page_->error().empty() && !page_->busy() && find("proj-error") != nullptr; }));
  EXPECT_EQ(page_->error(), "这个文件夹已经添加过了。");
  bool shown = false;
  for (auto* l : find("proj-error")->findChildren<QLabel*>()) {
    shown |= l->text() == "这个文件夹已经添加过了。";
  }
  EXPECT_TRUE(shown) << "the core's message in the callout";

  rename_to(QStringLiteral("  新名 "));
  ASSERT_TRUE(wait_for([&] { return toasted("已改名为「新名」") && first_name() == "新名"; }));
  const auto id = page_->projects()->front().id;
  const std::vector<api::Json> renamed{api::Json{{"id", id}, {"name", "新名"}}};
  EXPECT_EQ(recorded("POST", "/v1/projects/rename"), renamed);
  EXPECT_TRUE(page_->error().empty()) << "a change clears the last error";

  // Blank or unchanged: the editor closes at once and the page never becomes busy.
  for (const QString& typed : {QStringLiteral("   "), QStringLiteral("新名")}) {
    rename_to(typed);
    EXPECT_FALSE(page_->renaming()) << typed.toStdString();
    EXPECT_FALSE(page_->busy()) << typed.toStdString();
    ASSERT_TRUE(wait_for([&] { return find("rn-input") == nullptr; }));
  }
  EXPECT_EQ(recorded("POST", "/v1/projects/rename").size(), 1u);
}

}  // namespace
