// What test programs trust in place of the release values: the key pair, the bundle signer and
// the TLS CA in tests/fixtures/update. The secrets lie beside them so that tests sign their own
// installers (minisign tool) and bundles (codesign stand-in); the root is the fingerprint of
// bundle-signer.seed's key.
#include "update/trust_anchors.hpp"

namespace update {

const TrustAnchors& trust_anchors() {
  static constexpr TrustAnchors kTest{
      "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRDA2NkEyQkUyNDVCMzY4QQpSV1NLTmxza3Z"
      "xSm0wQXBrNURDd3ZQNkpvZnAwMUp6MTBOaXI1emwyVkdqc2hZUXR4a1NNb2o4bQo=",
      "8a9c063ea147d1ba5df365dae8a5f6a8fc4008d7",
      HALVANE_SOURCE_DIR "/tests/fixtures/update/tls-ca.pem"};
  return kTest;
}

}  // namespace update
