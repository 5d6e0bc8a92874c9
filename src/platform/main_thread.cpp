/*
 * Compares the calling thread with the first one; on Linux that thread's id equals the process id.
 */
#include "platform/main_thread.hpp"

#ifdef __APPLE__
#include <pthread.h>
#else
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace platform {

bool is_main_thread() {
#ifdef __APPLE__
  return pthread_main_np() != 0;
#else
  return ::syscall(SYS_gettid) == ::getpid();
#endif
}

}  // namespace platform
