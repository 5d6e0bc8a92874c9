#include "data_home.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "datadir/guard.hpp"
#include "support/kept_logs.hpp"

namespace test_support {
namespace {
namespace fs = std::filesystem;

fs::path created_root;

void remove_created_root() {
  std::error_code ignored;
  fs::remove_all(created_root, ignored);
}

// Every folder of an explicit data home must exist and pass the folder checks.
void make_private_dir(const fs::path& path) {
  fs::create_directory(path);
  ::chmod(path.c_str(), 0700);
}

// The coordination folder goes beside the default folders of HOME: it stays in the private root.
fs::path make_private_root() {
  const fs::path root = HALVANE_TEST_ROOT;
  fs::create_directories(root);
  ::chmod(root.c_str(), 0755);
  created_root = root / ("data-home-" + std::to_string(::getpid()));
  fs::remove_all(created_root);
  make_private_dir(created_root);
  std::atexit(remove_created_root);
  ::setenv("HOME", created_root.c_str(), 1);
  ::unsetenv("XDG_DATA_HOME");
  return created_root;
}

// The running test's data home, from its first use until the test ends; then its logs are kept
// for the secret check and the folder goes.
class DataHomePerTest final : public ::testing::EmptyTestEventListener {
 public:
  const fs::path& data_dir() {
    const std::lock_guard lock(mutex_);
    if (!current_) {
      static const fs::path root = make_private_root();
      // Short names: command sockets live in the data home, and their paths are bounded. The
      // process id keeps the name of the logs kept from it apart from other processes' ones.
      folder_ = root / ("t" + std::to_string(++made_) + "-" + std::to_string(::getpid()));
      make_private_dir(folder_);
      make_private_dir(folder_ / "home");
      current_.emplace(folder_ / "home");
      handed_out_.push_back(current_->data_dir());
    }
    return handed_out_.back();
  }

  void OnTestEnd(const ::testing::TestInfo&) override {
    const std::lock_guard lock(mutex_);
    if (!current_) return;
    current_.reset();
    keep_logs(folder_);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

 private:
  std::mutex mutex_;
  std::optional<ScopedDataHome> current_;
  fs::path folder_;
  // Every path handed out stays, so a reference a caller keeps never dangles.
  std::deque<fs::path> handed_out_;
  int made_ = 0;
};

DataHomePerTest& per_test() {
  // The event listeners own it and tell it when each test ends.
  static DataHomePerTest* const listener = [] {
    auto* made = new DataHomePerTest;
    ::testing::UnitTest::GetInstance()->listeners().Append(made);
    return made;
  }();
  return *listener;
}
}  // namespace

const fs::path& use_test_data_home() { return per_test().data_dir(); }

ScopedDataHome::ScopedDataHome(const fs::path& folder)
    : variable_("OSTREL_HOME", folder.c_str()),
      data_dir_(datadir::resolve_data_home_again().value().data_dir) {}

}  // namespace test_support
