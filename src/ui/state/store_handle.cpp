/*
 * Keeps the process's one Store in a function-local static that starts empty. install() must come
 * before get() or toast(); reset() destroys the Store, after which another can be installed.
 */
#include "ui/state/store_handle.hpp"

#include <QtGlobal>

namespace halvane::ui::state {
namespace {
std::unique_ptr<Store>& slot() {
  static std::unique_ptr<Store> store;
  return store;
}
}  // namespace

void StoreHandle::install(std::unique_ptr<Store> store) {
  Q_ASSERT(!slot());
  slot() = std::move(store);
}

Store& StoreHandle::get() {
  Q_ASSERT(slot());
  return *slot();
}

bool StoreHandle::installed() { return slot() != nullptr; }

void StoreHandle::reset() { slot().reset(); }

void toast(QString text, ToastKind kind) { StoreHandle::get().push_toast(std::move(text), kind); }

}  // namespace halvane::ui::state
