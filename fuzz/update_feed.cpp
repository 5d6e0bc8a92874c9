// The update feed and the minisign files come from the network: neither the feed's checks nor
// the key and signature parsers may crash or read out of bounds on any input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "update/feed.hpp"
#include "update/installer.hpp"
#include "update/minisign.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  (void)update::read_update_feed(input, std::string("13.6"));
  (void)update::read_update_feed(input, std::nullopt);

  if (auto decoded = update::minisign::decode_base64(input)) {
    (void)update::minisign::parse_public_key(*decoded);
  }
  (void)update::minisign::parse_public_key(input);
  if (auto signature = update::minisign::parse_signature(input)) {
    (void)update::trusted_comment_field(signature->trusted_comment, "file:");
    update::minisign::PublicKey key;
    key.key_id = signature->key_id;
    if (update::minisign::verify(key, *signature, input)) __builtin_trap();
  }
  (void)update::verify_update_signature(input, input, "1.0.0");
  return 0;
}
