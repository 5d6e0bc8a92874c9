/*
 * Starts a test from a known state by deleting the token file and log left in the test data home
 * and dropping the cached token, then lets the test write a token and read the log back.
 */
#include "api_home.hpp"

#include <fstream>

#include "api/token.hpp"
#include "support/data_home.hpp"

namespace api_test {

ApiHome::ApiHome() : data_dir_(test_support::use_test_data_home()) {
  std::filesystem::remove(data_dir_ / "local_api_token");
  std::filesystem::remove(log_path());
  api::forget_local_api_token();
}

void ApiHome::write_token(std::string_view text) const {
  std::ofstream(data_dir_ / "local_api_token", std::ios::trunc) << text;
}

std::filesystem::path ApiHome::log_path() const { return data_dir_ / "logs" / "desktop.log"; }

std::string ApiHome::log_text() const {
  std::ifstream file(log_path());
  return std::string(std::istreambuf_iterator<char>(file), {});
}

}  // namespace api_test
