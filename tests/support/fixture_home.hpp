#pragma once

#include <filesystem>
#include <string>

namespace test_support {

// A private folder under the build tree whose ancestors all pass the data-folder checks (a shared
// /tmp does not), with HOME pointing at it for the life of the fixture.
class FixtureHome {
 public:
  FixtureHome();
  ~FixtureHome();
  FixtureHome(const FixtureHome&) = delete;
  FixtureHome& operator=(const FixtureHome&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::string old_home_;
  bool had_home_ = false;
};

}  // namespace test_support
