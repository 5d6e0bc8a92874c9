// The coordination record and the migration marker are files another process wrote.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "datadir/coordination.hpp"
#include "datadir/home_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)datadir::parse_coordination_phase(bytes);
  (void)datadir::migration_note(bytes, "/data/home");
  return 0;
}
