/*
 * Sets the activation policy through the Objective-C runtime's C interface, so plain C++ can do
 * it; on other systems the function body is empty.
 */
#include "platform/activation_policy.hpp"

#ifdef __APPLE__
#include <objc/message.h>
#include <objc/runtime.h>
#endif

namespace platform {

void become_accessory_app() {
#ifdef __APPLE__
  constexpr long kAccessoryPolicy = 1;  // NSApplicationActivationPolicyAccessory
  using SharedApp = id (*)(Class, SEL);
  using SetPolicy = bool (*)(id, SEL, long);
  // objc_msgSend must be called through a pointer of the method's exact signature, or the
  // arguments may be passed wrongly.
  id app = reinterpret_cast<SharedApp>(objc_msgSend)(objc_getClass("NSApplication"),
                                                     sel_registerName("sharedApplication"));
  reinterpret_cast<SetPolicy>(objc_msgSend)(app, sel_registerName("setActivationPolicy:"),
                                            kAccessoryPolicy);
#endif
}

}  // namespace platform
