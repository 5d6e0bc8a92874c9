/*
 * Each fixture gets its own folder below HALVANE_TEST_ROOT and points HOME at it until
 * destruction. HOME belongs to the whole process, so overlapping fixtures must end in reverse
 * order of creation to restore the right value.
 */
#include "fixture_home.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "kept_logs.hpp"

namespace test_support {
namespace {
std::string unique_name() {
  static std::atomic<int> counter{0};
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "fixture";
  // Names of parameterised tests contain '/', as in "Suite/Case.Name/0", which would otherwise ask
  // for nested folders, while create_directory makes one level.
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return name + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}
}  // namespace

FixtureHome::FixtureHome() {
  const std::filesystem::path root = HALVANE_TEST_ROOT;
  std::filesystem::create_directories(root);
  ::chmod(root.c_str(), 0755);
  path_ = root / unique_name();
  std::filesystem::remove_all(path_);
  std::filesystem::create_directory(path_);
  ::chmod(path_.c_str(), 0700);
  if (const char* home = std::getenv("HOME")) {
    had_home_ = true;
    old_home_ = home;
  }
  ::setenv("HOME", path_.c_str(), 1);
}

FixtureHome::~FixtureHome() {
  if (had_home_) {
    ::setenv("HOME", old_home_.c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
  // The logs have to be copied before remove_all deletes them.
  keep_logs(path_);
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace test_support
