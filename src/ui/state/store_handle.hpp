#pragma once

#include <QString>
#include <memory>

#include "ui/state/store.hpp"
#include "ui/state/toast.hpp"

namespace halvane::ui::state {

// The process-wide Store, for code that holds no reference to it (toasts, menu actions,
// navigation requests). Installed by the UI start-up before the first window; UI thread only.
class StoreHandle {
 public:
  static void install(std::unique_ptr<Store> store);
  static Store& get();
  static bool installed();
  // Before the application object goes away, and between tests.
  static void reset();
};

// Shows a toast through the installed Store.
void toast(QString text, ToastKind kind);

}  // namespace halvane::ui::state
