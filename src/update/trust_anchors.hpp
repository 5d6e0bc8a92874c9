#pragma once

#include <string_view>

namespace update {

// What the updater trusts. Fixed when an executable is linked: the product links the release
// values of the build settings (update/release), test programs link their own key pair and CA.
// Nothing read at run time can replace them.
struct TrustAnchors {
  // Base64 of the minisign public-key file that signs installers; empty refuses every installer.
  std::string_view update_public_key;
  // SHA-1 of the release signing root certificate (40 hex digits); empty fails every bundle.
  std::string_view release_root_sha1;
  // A CA file the update HTTPS agent trusts instead of the system's; empty in the product.
  std::string_view extra_ca_file;
};

const TrustAnchors& trust_anchors();

}  // namespace update
