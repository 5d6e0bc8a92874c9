// Loaded into a process under test with LD_PRELOAD: renaming anything whose last path component
// is the name in HALVANE_REFUSED_RENAME fails with EACCES, as on a file system that refuses even
// root; every other rename goes through.
#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool refused(const char* from) {
  const char* name = std::getenv("HALVANE_REFUSED_RENAME");
  if (name == nullptr || *name == '\0') return false;
  const char* slash = std::strrchr(from, '/');
  return std::strcmp(slash ? slash + 1 : from, name) == 0;
}
}  // namespace

extern "C" int rename(const char* from, const char* to) noexcept {
  using Rename = int (*)(const char*, const char*) noexcept;
  static const auto real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
  if (refused(from)) {
    errno = EACCES;
    return -1;
  }
  return real(from, to);
}
