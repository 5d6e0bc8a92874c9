#include "api_home.hpp"

#include <cstdlib>
#include <fstream>

#include "api/token.hpp"

namespace api_test {

ApiHome::ApiHome() : data_dir_(home_.path()) {
  ::setenv("OSTREL_HOME", data_dir_.c_str(), 1);
  api::forget_local_api_token();
}

void ApiHome::write_token(std::string_view text) const {
  std::ofstream(data_dir_ / "local_api_token", std::ios::trunc) << text;
}

}  // namespace api_test
