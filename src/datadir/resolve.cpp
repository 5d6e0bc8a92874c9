#include "datadir/resolve.hpp"

#include <cstdlib>
#include <system_error>

#include "platform/app_data_dir.hpp"
#include "product.hpp"

namespace datadir {
namespace {
std::optional<std::string> env_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}
}  // namespace

// Interim resolution: OSTREL_HOME, else the per-user application-data folder, else a folder in
// the current directory. The coordinated resolution with its checks replaces this.
std::expected<DataHome, std::string> resolve_data_home() {
  std::error_code ignored;
  std::filesystem::path base = std::filesystem::current_path(ignored);
  if (base.empty()) base = ".";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);

  std::filesystem::path dir;
  const auto explicit_home = env_value("OSTREL_HOME");
  if (explicit_home && !explicit_home->empty()) {
    dir = base / *explicit_home;
  } else if (auto app_dir = platform::app_data_dir(product::kDataIdentifier)) {
    dir = *app_dir;
  } else {
    dir = base / "ostrel-data";
  }
  return DataHome{dir, env_value("HOME"), env_value("OSTREL_HOME"), deadline};
}

}  // namespace datadir
