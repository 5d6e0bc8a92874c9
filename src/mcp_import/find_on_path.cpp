/*
 * Turns a command into an executable path by trying three cases in order: an absolute path is
 * checked directly, another name with a slash or backslash is refused, and a bare name is tried
 * against the folders of the list from left to right, the first match winning.
 */
#include "mcp_import/find_on_path.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "base/unicode.hpp"
#include "base/utf8_lossy.hpp"

namespace mcp_import {
namespace {

// A NUL would end the path early and check another file than the one named.
bool regular_file(const std::string& path) {
  struct stat info {};
  return !path.contains('\0') && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The regular-file test is needed because access with X_OK also succeeds on a folder that may be
// searched.
bool executable_file(const std::string& path) {
  return regular_file(path) && ::access(path.c_str(), X_OK) == 0;
}

std::string_view environment_path() {
  const char* value = std::getenv("PATH");
  return value ? std::string_view(value) : std::string_view();
}

}  // namespace

std::expected<std::string, std::string> find_on_path(std::string_view command,
                                                     std::optional<std::string_view> path_list) {
  const std::string name(text::trim_white_space(command));
  if (name.starts_with('/')) {
    if (regular_file(name)) return name;
    return std::unexpected("找不到文件 " + name);
  }
  if (name.find_first_of("/\\") != std::string::npos) {
    return std::unexpected(name + " 是相对路径，请改成绝对路径");
  }
  const std::string_view folders = path_list.value_or(environment_path());
  std::size_t start = 0;
  // Since start becomes end + 1, it passes the size after the last folder and ends the loop: for
  // "/a:/b" it goes 0, 3, 6.
  while (!name.empty() && start <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string_view folder = folders.substr(start, end - start);
    start = end + 1;
    if (!folder.starts_with('/')) continue;
    std::string candidate(folder);
    if (!candidate.ends_with('/')) candidate += '/';
    candidate += name;
    if (executable_file(candidate)) return text::utf8_lossy(candidate);
  }
  return std::unexpected("在 PATH 里找不到命令 " + name + "，请先安装它，或改用绝对路径");
}

}  // namespace mcp_import
