// Feeds arbitrary JSON to the records of the activity feed, jobs, projects, skills and memory,
// whose nesting (optional records, lists of records, integers next to floats) a misbehaving
// core could get wrong in any way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "api/activity.hpp"
#include "api/decode.hpp"
#include "api/json.hpp"
#include "api/memory.hpp"
#include "api/projects.hpp"
#include "api/skills.hpp"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

template <class T>
void decode_as(const api::Json& value) {
  auto decoded = api::decode<T>(value);
  check(decoded.has_value() || !decoded.error().what.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto value = api::parse_json(text);
  if (value.is_discarded()) return 0;
  decode_as<api::CallPage>(value);
  decode_as<api::Jobs>(value);
  decode_as<api::ActivityDetail>(value);
  decode_as<api::ProjectList>(value);
  decode_as<api::ProjectSkills>(value);
  decode_as<api::GlobalSkills>(value);
  decode_as<api::InstalledSkill>(value);
  decode_as<api::MemoryInfo>(value);
  decode_as<api::MemSaved>(value);
  return 0;
}
