#include "datadir/guard.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>

#include "datadir/resolve.hpp"
#include "product.hpp"

namespace datadir {
namespace {
std::once_flag resolved_once;
// Never destroyed: background threads may still read it while the process ends.
auto& slot = *new std::optional<std::expected<DataHome, std::string>>();
std::atomic<bool> slot_filled{false};

[[noreturn]] void stop_without_data_home() {
  constexpr std::string_view kSentence = "数据位置尚未准备,启动已停止\n";
  [[maybe_unused]] auto written = ::write(STDERR_FILENO, kSentence.data(), kSentence.size());
  // Other threads may still run; skip static destructors rather than race them.
  std::_Exit(product::kExitDataHomeUnavailable);
}
}  // namespace

const std::expected<DataHome, std::string>& force_data_home() {
  std::call_once(resolved_once, [] {
    slot.emplace(resolve_data_home());
    slot_filled.store(true, std::memory_order_release);
  });
  return *slot;
}

const DataHome& require_data_home() {
  if (!slot_filled.load(std::memory_order_acquire) || !slot->has_value()) {
    stop_without_data_home();
  }
  return **slot;
}

}  // namespace datadir
