/*
 * Holds the latest ToolState by service id in a map that is created on first use. The methods take
 * the lock for their whole body, and get returns a copy, so a caller can keep its result while
 * another thread replaces or erases the entry.
 */
#include "ui/pages/mcp/tool_list_cache.hpp"

#include <map>
#include <mutex>

namespace halvane::ui::pages::mcp {
namespace {

struct Cache {
  std::mutex mutex;
  std::map<std::string, ToolState> states;
};

Cache& cache() {
  static Cache instance;
  return instance;
}

}  // namespace

std::optional<ToolState> ToolListCache::get(const std::string& id) {
  Cache& c = cache();
  const std::lock_guard lock(c.mutex);
  const auto found = c.states.find(id);
  if (found == c.states.end()) return std::nullopt;
  return found->second;
}

void ToolListCache::set(const std::string& id, ToolState state) {
  Cache& c = cache();
  const std::lock_guard lock(c.mutex);
  // Replaces an existing state, which a plain insert would leave in place.
  c.states.insert_or_assign(id, std::move(state));
}

void ToolListCache::remove(const std::string& id) {
  Cache& c = cache();
  const std::lock_guard lock(c.mutex);
  c.states.erase(id);
}

void ToolListCache::clear() {
  Cache& c = cache();
  const std::lock_guard lock(c.mutex);
  c.states.clear();
}

}  // namespace halvane::ui::pages::mcp
