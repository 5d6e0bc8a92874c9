#include "api_home.hpp"

#include <cstdlib>
#include <fstream>

#include "api/token.hpp"
#include "datadir/guard.hpp"

namespace api_test {
namespace {

// The data home is resolved once per process, so every test of a process shares one folder.
const std::filesystem::path& shared_data_dir() {
  static test_support::FixtureHome home;
  static const std::filesystem::path data_dir = [] {
    ::setenv("OSTREL_HOME", home.path().c_str(), 1);
    return datadir::force_data_home().value().data_dir;
  }();
  return data_dir;
}

}  // namespace

ApiHome::ApiHome() : data_dir_(shared_data_dir()) {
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
