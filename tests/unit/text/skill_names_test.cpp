/*
 * Checks how the package and display names of skills from several folders are gathered into one
 * lower-cased set, so that a name can be looked up regardless of case.
 */
#include "text/skill_names.hpp"

#include <gtest/gtest.h>

namespace {

using Names = std::unordered_set<std::string>;

api::ProjectSkill skill(std::string package, std::optional<std::string> name = std::nullopt) {
  api::ProjectSkill s;
  s.package = std::move(package);
  s.name = std::move(name);
  return s;
}

TEST(SkillNamesCollect, NothingLoadedGivesNoNames) {
  EXPECT_EQ(text::skill_names_collect(std::nullopt), Names{});
  EXPECT_EQ(text::skill_names_collect(std::vector<api::SkillRoot>{}), Names{});
}

TEST(SkillNamesCollect, PackagesAsTheyStandAndNamesTrimmedAllLowerCased) {
  // Folders that are unusable or cut short count like all others.
  api::SkillRoot broken;
  broken.ok = false;
  broken.problem = "不可用";
  broken.truncated = true;
  // A name of blanks trims to "" and still enters the set. "PDF-Tools" and the second folder's
  // "pdf-tools" merge into one entry, and a capital sigma ending a word becomes the final form ς.
  broken.skills = {skill("PDF-Tools", "  PDF Tools\u3000"), skill(" Spaced ", "\t "),
                   skill("ΟΔΟΣ")};
  api::SkillRoot second;
  second.ok = true;
  second.skills = {skill("pdf-tools", "pdf-tools"), skill("review")};
  EXPECT_EQ(text::skill_names_collect(std::vector{broken, second}),
            (Names{"pdf-tools", "pdf tools", " spaced ", "", "οδος", "review"}));
}

}  // namespace
