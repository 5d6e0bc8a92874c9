// Feeds arbitrary bytes to the local-API reply parser, the chunked decoder and the record
// decoder, as a misbehaving core could send them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "api/decode.hpp"
#include "api/json.hpp"
#include "api/reply.hpp"
#include "api/status.hpp"

namespace {
void check(bool condition) {
  if (!condition) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  check(api::decode_chunked(std::string(bytes)).size() <= bytes.size());
  auto reply = api::parse_reply(std::string(bytes));
  if (!reply) {
    check(reply.error().code == "io");
    return 0;
  }
  check(reply->body.size() <= bytes.size());

  const auto value = api::parse_json(reply->body);
  if (value.is_discarded()) return 0;
  auto status = api::decode<api::Status>(value);
  check(status.has_value() || !status.error().what.empty());
  auto statuses = api::decode<std::vector<api::Status>>(value);
  check(statuses.has_value() || !statuses.error().what.empty());
  return 0;
}
