/*
 * Moves the work onto a detached std::thread; a failed start, which std::thread throws as
 * std::system_error, becomes a log line and false.
 */
#include "sys/detached.hpp"

#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "sys/log.hpp"

namespace sys {

bool start_detached(std::string_view what, std::function<void()> work) {
  try {
    std::thread(std::move(work)).detach();
    return true;
  } catch (const std::system_error& error) {
    desktop_log("无法启动线程(" + std::string(what) + "):" + error.what());
    return false;
  }
}

}  // namespace sys
