#pragma once

#include <filesystem>

#include "support/scoped_env.hpp"

namespace test_support {

// Gives this test process a data home: a private folder under the build tree named by
// OSTREL_HOME (with HOME beside it), resolved once for the whole process as the entry would. Later
// calls return the same folder. It is removed when the process exits.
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
