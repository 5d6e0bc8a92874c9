/*
 * Reads and creates skill folders on disk. `list` turns each subfolder into a Json record built
 * from its SKILL.md front matter, then compares the declared names across all records to mark
 * conflicts. `write_skill` puts the name through `name_problem` before it touches the disk, then
 * creates the folder and its SKILL.md, and reports a failure of either as a sentence.
 */
#include "skill_folder.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "data_folder.hpp"

namespace devcore::skills {
namespace {

namespace fs = std::filesystem;

// The core lists at most this many skills of one folder.
constexpr std::size_t kListLimit = 200;
// Bytes, not characters: at three UTF-8 bytes each, 21 Chinese characters (63 bytes) fit and 22 do
// not.
constexpr std::size_t kNameLimitBytes = 64;

// Strips outer spaces, tabs and carriage returns, then one pair of matching quotes. Dropping the
// carriage return lets the `---` lines of a CRLF file match.
std::string trimmed(std::string_view text) {
  const auto begin = text.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) return {};
  const auto end = text.find_last_not_of(" \t\r");
  auto value = std::string(text.substr(begin, end - begin + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

struct FrontMatter {
  std::optional<std::string> name;
  std::optional<std::string> description;
};

FrontMatter front_matter(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  FrontMatter out;
  if (!std::getline(in, line) || trimmed(line) != "---") return out;
  // Without a closing `---` this reads to the end of the file. A repeated key replaces the earlier
  // value, unless the new one is empty.
  while (std::getline(in, line) && trimmed(line) != "---") {
    // Splits at the first colon, so `description: use: this` keeps `use: this`.
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    const auto key = trimmed(std::string_view(line).substr(0, colon));
    auto value = trimmed(std::string_view(line).substr(colon + 1));
    if (key == "name" && !value.empty()) out.name = std::move(value);
    if (key == "description" && !value.empty()) out.description = std::move(value);
  }
  return out;
}

std::uint64_t script_count(const fs::path& skill) {
  std::error_code error;
  std::uint64_t count = 0;
  // A missing scripts folder sets `error` at once, which skips the loop and gives 0. Subfolders
  // are not entered.
  for (fs::directory_iterator it(skill / "scripts", error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file(error)) ++count;
  }
  return count;
}

Json skill_record(const fs::path& skill) {
  const auto file = skill / "SKILL.md";
  std::error_code error;
  const bool has_file = fs::is_regular_file(file, error);
  const auto declared = has_file ? front_matter(file) : FrontMatter{};
  Json problem = nullptr;
  if (!has_file) {
    problem = "缺少 SKILL.md";
  } else if (!declared.name) {
    problem = "SKILL.md 开头没有写名称";
  }
  return {{"package", skill.filename().string()},
          {"name", declared.name ? Json(*declared.name) : Json(nullptr)},
          {"description", declared.description ? Json(*declared.description) : Json(nullptr)},
          {"problem", problem},
          {"conflict", false},
          {"scripts", script_count(skill)}};
}

// Counts first and marks second, because a record may conflict with one that comes later. Records
// without a name are never in conflict.
void mark_conflicts(Json& skills) {
  std::map<std::string, int> uses;
  for (const auto& skill : skills) {
    if (skill["name"].is_string()) ++uses[skill["name"].get<std::string>()];
  }
  for (auto& skill : skills) {
    skill["conflict"] = skill["name"].is_string() && uses[skill["name"].get<std::string>()] > 1;
  }
}

}  // namespace

Listing list(const fs::path& dir) {
  Listing listing;
  std::error_code error;
  listing.exists = fs::is_directory(dir, error);
  if (!listing.exists) return listing;
  std::vector<fs::path> folders;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    const auto name = it->path().filename().string();
    if (!name.starts_with('.') && it->is_directory(error)) folders.push_back(it->path());
  }
  // Sorting before the cut makes the kept 200 the first by path, whatever order the directory
  // yields.
  std::sort(folders.begin(), folders.end());
  if (folders.size() > kListLimit) {
    folders.resize(kListLimit);
    listing.truncated = true;
  }
  for (const auto& folder : folders) listing.skills.push_back(skill_record(folder));
  mark_conflicts(listing.skills);
  return listing;
}

std::optional<std::string> name_problem(std::string_view name) {
  if (trimmed(name).empty()) return "名称不能为空。";
  if (name.size() > kNameLimitBytes) return "名称太长了。";
  // The cast keeps UTF-8 bytes of 0x80 and up from comparing as negative where `char` is signed.
  const bool unsafe =
      name.starts_with('.') || std::any_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
      });
  if (unsafe) return "名称不能以点开头，也不能包含斜杠。";
  return std::nullopt;
}

std::expected<fs::path, std::string> write_skill(const fs::path& dir, std::string_view name,
                                                 std::string_view content) {
  if (auto problem = name_problem(name)) return std::unexpected(*problem);
  const auto folder = dir / std::string(name);
  std::error_code error;
  // Checked here because create_directories does not treat an existing folder as an error.
  if (fs::exists(folder, error)) return std::unexpected("已经有同名的 Skill 了。");
  fs::create_directories(folder, error);
  if (error) return std::unexpected("无法创建 Skill 文件夹。");
  if (auto written = write_private_file(folder / "SKILL.md", content); !written) {
    return std::unexpected("无法写入 SKILL.md。");
  }
  // Adds to the permission bits already set. A failure here is ignored, and the skill still counts
  // as written.
  fs::permissions(folder / "SKILL.md", fs::perms::group_read | fs::perms::others_read,
                  fs::perm_options::add, error);
  return folder;
}

std::string new_skill_text(std::string_view name, std::string_view description) {
  // A line break in the description would end its front-matter line early.
  std::string one_line(description);
  std::replace_if(
      one_line.begin(), one_line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  std::ostringstream text;
  text << "---\nname: " << name << "\ndescription: " << one_line << "\n---\n\n# " << name
       << "\n\n在这里写下这个 Skill 的做法、约定和常用命令。\n";
  return text.str();
}

}  // namespace devcore::skills
