/*
 * Sends AppKit messages from plain C++ through the Objective-C runtime, one to change this
 * process's own activation policy and one to bring another process's application forward. Other
 * systems get empty bodies.
 */
#include "platform/app_activation.hpp"

#ifdef __APPLE__
#include <objc/message.h>
#include <objc/runtime.h>
#endif

namespace platform {

#ifdef __APPLE__
namespace {
constexpr long kAccessoryPolicy = 1;      // NSApplicationActivationPolicyAccessory
constexpr unsigned long kAllWindows = 1;  // NSApplicationActivateAllWindows

// Fits only selectors that take no argument and return an object; the other calls cast
// objc_msgSend to their own signatures.
id send(id target, const char* selector) {
  return reinterpret_cast<id (*)(id, SEL)>(objc_msgSend)(target, sel_registerName(selector));
}
}  // namespace

void become_accessory_app() {
  id app = send(reinterpret_cast<id>(objc_getClass("NSApplication")), "sharedApplication");
  reinterpret_cast<bool (*)(id, SEL, long)>(objc_msgSend)(
      app, sel_registerName("setActivationPolicy:"), kAccessoryPolicy);
}

void activate_app_by_pid(pid_t pid) {
  id app = reinterpret_cast<id (*)(id, SEL, pid_t)>(objc_msgSend)(
      reinterpret_cast<id>(objc_getClass("NSRunningApplication")),
      sel_registerName("runningApplicationWithProcessIdentifier:"), pid);
  // The lookup gives nil when no running application has this id, for example after it has quit.
  if (app == nullptr) return;
  reinterpret_cast<bool (*)(id, SEL, unsigned long)>(objc_msgSend)(
      app, sel_registerName("activateWithOptions:"), kAllWindows);
}
#else
void become_accessory_app() {}
void activate_app_by_pid(pid_t) {}
#endif

}  // namespace platform
