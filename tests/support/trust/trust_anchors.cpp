// What test programs trust in place of the release values: the key pair and the TLS CA in
// tests/fixtures/update. The secret key lies beside the public one so that tests sign their own
// installers with the minisign tool.
#include "update/trust_anchors.hpp"

namespace update {

const TrustAnchors& trust_anchors() {
  static constexpr TrustAnchors kTest{
      "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRDA2NkEyQkUyNDVCMzY4QQpSV1NLTmxza3Z"
      "xSm0wQXBrNURDd3ZQNkpvZnAwMUp6MTBOaXI1emwyVkdqc2hZUXR4a1NNb2o4bQo=",
      "", HALVANE_SOURCE_DIR "/tests/fixtures/update/tls-ca.pem"};
  return kTest;
}

}  // namespace update
