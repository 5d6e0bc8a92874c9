/*
 * Supplies the release trust values from the build settings as one constant shared by its callers.
 */
#include "update/trust_anchors.hpp"

#include "build_config.hpp"

namespace update {

const TrustAnchors& trust_anchors() {
  static constexpr TrustAnchors kRelease{build_config::kUpdatePublicKey,
                                         build_config::kReleaseRootSha1, ""};
  return kRelease;
}

}  // namespace update
