#pragma once

#include <filesystem>

namespace test_support {

// Changes the current folder for the life of the object, then puts back the one before: a test's
// folders are removed when it ends, and a current folder left in one would be gone for every
// later test.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::filesystem::path& path);
  ~ScopedCwd();
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  std::filesystem::path old_;
};

}  // namespace test_support
