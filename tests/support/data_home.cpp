#include "data_home.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "datadir/guard.hpp"

namespace test_support {
namespace {
std::filesystem::path created_root;

void remove_created_root() {
  std::error_code ignored;
  std::filesystem::remove_all(created_root, ignored);
}

std::filesystem::path make_data_home() {
  const std::filesystem::path root = HALVANE_TEST_ROOT;
  std::filesystem::create_directories(root);
  ::chmod(root.c_str(), 0755);
  created_root = root / ("data-home-" + std::to_string(::getpid()));
  std::filesystem::remove_all(created_root);
  std::filesystem::create_directory(created_root);
  ::chmod(created_root.c_str(), 0700);
  std::atexit(remove_created_root);
  // Every folder of an explicit data home must exist and pass the folder checks, and the
  // coordination folder goes beside the default folders of HOME: both stay in the private root.
  std::filesystem::create_directory(created_root / "home");
  ::chmod((created_root / "home").c_str(), 0700);
  ::setenv("HOME", created_root.c_str(), 1);
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("OSTREL_HOME", (created_root / "home").c_str(), 1);
  return datadir::force_data_home().value().data_dir;
}
}  // namespace

const std::filesystem::path& use_test_data_home() {
  static const std::filesystem::path data_dir = make_data_home();
  return data_dir;
}

ScopedDataHome::ScopedDataHome(const std::filesystem::path& folder)
    : variable_("OSTREL_HOME", folder.c_str()),
      data_dir_(datadir::resolve_data_home_again().value().data_dir) {}

}  // namespace test_support
