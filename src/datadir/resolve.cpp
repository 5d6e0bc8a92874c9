/*
 * Gathers what the choice of the data home rests on: an override from the environment, the current
 * folder, the layout of two default folders and a deadline. coordinate_data_dir then decides,
 * working through a file system object that lives only for that call. A failure in classifying the
 * folders returns before coordination starts.
 */
#include "datadir/resolve.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "datadir/coordinate.hpp"
#include "datadir/legacy_migration.hpp"
#include "datadir/real_data_dir_fs.hpp"
#include "platform/app_data_dir.hpp"
#include "product.hpp"

namespace datadir {
namespace {

constexpr auto kCoordinationBudget = std::chrono::seconds(3);

std::optional<std::string> env_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// An unreadable current folder is no failure: relative paths are then taken from ".".
std::filesystem::path current_dir() {
  std::vector<char> buffer(4096);
  // ERANGE means the path did not fit, so the buffer doubles from 4096 to 8192 and so on until it
  // does.
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    buffer.resize(buffer.size() * 2);
  }
  return std::filesystem::path(buffer.data());
}

std::expected<std::optional<DataDirLayout>, DataDirError> default_layout() {
  const auto new_dir = platform::app_data_dir(product::kDataIdentifier);
  const auto legacy = platform::app_data_dir(product::kLegacyIdentifier);
  // Neither folder known is a valid answer without a layout; exactly one known is an error, since
  // classifying needs both.
  if (!new_dir && !legacy) return std::nullopt;
  if (!new_dir || !legacy) {
    return std::unexpected(data_dir_error(DataDirErrorKind::InvalidLayout, DataDirStage::S0));
  }
  return classify_data_dirs(*legacy, *new_dir);
}

}  // namespace

std::expected<DataHome, std::string> resolve_data_home() {
  DataDirRequest request;
  request.explicit_home = env_value(kHomeVariable);
  request.base_dir = current_dir();
  auto layout = default_layout();
  if (!layout) return std::unexpected(layout.error().display_text());
  request.layout = *layout;
  // The budget starts here, so time spent in default_layout does not use it up.
  request.deadline = std::chrono::steady_clock::now() + kCoordinationBudget;

  RealDataDirFs fs;
  auto data_dir = coordinate_data_dir(request, fs);
  if (!data_dir) return std::unexpected(data_dir.error().display_text());
  return DataHome{*data_dir, env_value("HOME"), env_value(kHomeVariable), request.deadline};
}

}  // namespace datadir
