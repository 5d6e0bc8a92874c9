/*
 * Walks a test's home folder and copies its log files into a folder of the same name under
 * test-logs. Failures are swallowed: an error in the walk ends it, and a file that cannot be
 * copied is passed over.
 */
#include "kept_logs.hpp"

namespace test_support {
namespace {

bool is_log(const std::filesystem::path& file) {
  const auto extension = file.extension();
  return extension == ".log" || extension == ".jsonl" || file.parent_path().filename() == "logs";
}

}  // namespace

void keep_logs(const std::filesystem::path& home) {
  const auto kept =
      std::filesystem::path(HALVANE_TEST_ROOT).parent_path() / "test-logs" / home.filename();
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator entry(home, error), end;
       !error && entry != end; entry.increment(error)) {
    if (entry->is_symlink() || !entry->is_regular_file() || !is_log(entry->path())) continue;
    // Keeping the path relative to the home stops logs of the same name in different folders from
    // overwriting each other.
    const auto target = kept / std::filesystem::relative(entry->path(), home);
    std::error_code ignored;
    std::filesystem::create_directories(target.parent_path(), ignored);
    std::filesystem::copy_file(entry->path(), target,
                               std::filesystem::copy_options::overwrite_existing, ignored);
  }
}

}  // namespace test_support
