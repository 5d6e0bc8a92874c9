/*
 * Queries and requests the two privacy permissions. On macOS the system functions are looked up by
 * name at run time, and a missing one makes a query answer no and a request do nothing. Elsewhere
 * the answer is read afresh from the state file on each query, so a change to the file shows at
 * once.
 */
#include "platform/privacy.hpp"

#include <cstdlib>
#include <fstream>
#include <string>

#ifdef __APPLE__
#include <dlfcn.h>
#endif

namespace platform {
namespace {

#ifdef __APPLE__
// Looked up at run time, so that nothing links against the system frameworks.
template <class T>
T* system_symbol(const char* name) {
  // Loaded once, on the first call for each symbol type, and kept open, so the pointers handed out
  // stay valid.
  static void* services = ::dlopen(
      "/System/Library/Frameworks/ApplicationServices.framework/ApplicationServices", RTLD_LAZY);
  return services ? reinterpret_cast<T*>(::dlsym(RTLD_DEFAULT, name)) : nullptr;
}

bool call_flag(const char* name) {
  auto* query = system_symbol<unsigned char()>(name);
  return query != nullptr && query() != 0;
}

// The accessibility trust query with the option that lets the system prompt the user.
void ask_accessibility_trust() {
  using Create =
      const void*(const void*, const void**, const void**, long, const void*, const void*);
  auto* create = system_symbol<Create>("CFDictionaryCreate");
  auto* release = system_symbol<void(const void*)>("CFRelease");
  auto* trusted = system_symbol<unsigned char(const void*)>("AXIsProcessTrustedWithOptions");
  // For an exported constant the lookup gives the address of the variable, not its value, hence
  // the extra dereference when the arrays are filled.
  auto* prompt_key = system_symbol<const void*>("kAXTrustedCheckOptionPrompt");
  auto* yes = system_symbol<const void*>("kCFBooleanTrue");
  auto* key_callbacks = system_symbol<char>("kCFTypeDictionaryKeyCallBacks");
  auto* value_callbacks = system_symbol<char>("kCFTypeDictionaryValueCallBacks");
  // All symbols are needed, so one missing name drops the whole request before anything is
  // created.
  if (!create || !release || !trusted || !prompt_key || !yes || !key_callbacks ||
      !value_callbacks) {
    return;
  }
  const void* keys[] = {*prompt_key};
  const void* values[] = {*yes};
  const void* options = create(nullptr, keys, values, 1, key_callbacks, value_callbacks);
  if (options == nullptr) return;
  trusted(options);
  // The dictionary comes from a Create function, so this code owns it and must release it.
  release(options);
}
#else
const char* state_word(PrivacyPermission permission) {
  return permission == PrivacyPermission::ScreenRecording ? "screen_recording" : "accessibility";
}
#endif

}  // namespace

std::filesystem::path privacy_state_path() {
  const char* home = std::getenv("HOME");
  // Without HOME the path is relative to the working directory: ".local/state/halvane-privacy".
  return std::filesystem::path(home != nullptr ? home : "") / ".local" / "state" /
         "halvane-privacy";
}

bool has_privacy_permission(PrivacyPermission permission) {
#ifdef __APPLE__
  return call_flag(permission == PrivacyPermission::ScreenRecording
                       ? "CGPreflightScreenCaptureAccess"
                       : "AXIsProcessTrusted");
#else
  // A missing file leaves the stream failed, so the loop never runs and the answer is no.
  std::ifstream in(privacy_state_path());
  for (std::string line; std::getline(in, line);) {
    // The whole line must match; a trailing space or carriage return makes it count as not
    // granted.
    if (line == state_word(permission)) return true;
  }
  return false;
#endif
}

void request_privacy_permission([[maybe_unused]] PrivacyPermission permission) {
#ifdef __APPLE__
  if (permission == PrivacyPermission::ScreenRecording) {
    // The result is dropped; callers learn the outcome through has_privacy_permission.
    call_flag("CGRequestScreenCaptureAccess");
  } else {
    ask_accessibility_trust();
  }
#endif
  // The stand-in has no system prompt: a test grants a permission by writing the state file.
}

}  // namespace platform
