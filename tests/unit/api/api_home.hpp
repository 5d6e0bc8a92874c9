#pragma once

#include <filesystem>
#include <string_view>

#include "support/fixture_home.hpp"

namespace api_test {

// A fixture home that the local-API client takes as its data home, with an empty token cache.
class ApiHome {
 public:
  ApiHome();
  void write_token(std::string_view text) const;
  const std::filesystem::path& data_dir() const { return data_dir_; }

 private:
  test_support::FixtureHome home_;
  std::filesystem::path data_dir_;
};

}  // namespace api_test
