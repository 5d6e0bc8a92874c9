#include "datadir/guard.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "datadir/resolve.hpp"
#include "product.hpp"

namespace datadir {
namespace {
using Resolution = std::expected<DataHome, std::string>;

std::mutex resolving;
// Never destroyed, nor any resolution in it: background threads may still read one while the
// process ends, or after a test resolved the data home again.
auto& resolutions = *new std::vector<std::unique_ptr<const Resolution>>();
std::atomic<const Resolution*> slot{nullptr};

const Resolution& resolve_into_slot() {
  resolutions.push_back(std::make_unique<const Resolution>(resolve_data_home()));
  const Resolution* resolved = resolutions.back().get();
  slot.store(resolved, std::memory_order_release);
  return *resolved;
}

[[noreturn]] void stop_without_data_home() {
  constexpr std::string_view kSentence = "数据位置尚未准备,启动已停止\n";
  [[maybe_unused]] auto written = ::write(STDERR_FILENO, kSentence.data(), kSentence.size());
  // Other threads may still run; skip static destructors rather than race them.
  std::_Exit(product::kExitDataHomeUnavailable);
}
}  // namespace

const Resolution& force_data_home() {
  const std::lock_guard lock(resolving);
  if (const Resolution* resolved = slot.load(std::memory_order_acquire)) return *resolved;
  return resolve_into_slot();
}

const Resolution& resolve_data_home_again() {
  const std::lock_guard lock(resolving);
  return resolve_into_slot();
}

const DataHome& require_data_home() {
  const Resolution* resolved = slot.load(std::memory_order_acquire);
  if (!resolved || !resolved->has_value()) stop_without_data_home();
  return **resolved;
}

}  // namespace datadir
