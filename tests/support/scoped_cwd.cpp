/*
 * Saves the current folder before switching to another; the destructor switches back and swallows
 * a failure instead of throwing.
 */
#include "support/scoped_cwd.hpp"

#include <system_error>

namespace test_support {

ScopedCwd::ScopedCwd(const std::filesystem::path& path) : old_(std::filesystem::current_path()) {
  std::filesystem::current_path(path);
}

ScopedCwd::~ScopedCwd() {
  std::error_code ignored;
  std::filesystem::current_path(old_, ignored);
}

}  // namespace test_support
