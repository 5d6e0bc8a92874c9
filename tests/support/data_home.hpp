#pragma once

#include <filesystem>

#include "support/scoped_env.hpp"

namespace test_support {

// Gives the running test a data home of its own: a fresh private folder under the build tree named
// by OSTREL_HOME, from which the process's data home is resolved anew, as a process started so
// would see it. Later calls in the same test return the same folder; when the test ends,
// OSTREL_HOME is put back, the folder's logs are kept and the folder removed, and the next test
// gets another folder, so no test sees the logs, locks, sockets or files of an earlier one. HOME
// names the process's private root (the coordination folder goes beside its default folders), which
// is removed when the process exits.
const std::filesystem::path& use_test_data_home();

// The data home of one test: OSTREL_HOME names `folder` and the process's data home is resolved
// from it anew, as a process started so would see it. OSTREL_HOME is put back at the end; the
// next test resolves its own.
class ScopedDataHome {
 public:
  explicit ScopedDataHome(const std::filesystem::path& folder);

  const std::filesystem::path& data_dir() const { return data_dir_; }

 private:
  ScopedEnv variable_;
  std::filesystem::path data_dir_;
};

}  // namespace test_support
