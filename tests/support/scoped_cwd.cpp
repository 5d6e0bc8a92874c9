#include "support/scoped_cwd.hpp"

namespace test_support {

ScopedCwd::ScopedCwd(const std::filesystem::path& path) : old_(std::filesystem::current_path()) {
  std::filesystem::current_path(path);
}

ScopedCwd::~ScopedCwd() { std::filesystem::current_path(old_); }

}  // namespace test_support
