#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace api_test {

// The data home of the local-API client in the test's own data home, with no token file, an empty
// token cache and an empty log.
class ApiHome {
 public:
  ApiHome();
  void write_token(std::string_view text) const;
  const std::filesystem::path& data_dir() const { return data_dir_; }
  std::filesystem::path log_path() const;
  std::string log_text() const;

 private:
  std::filesystem::path data_dir_;
};

}  // namespace api_test
