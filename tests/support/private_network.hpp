#pragma once

namespace test_support {

// Moves the calling process into a network namespace of its own with only loopback up, so its
// tests can use the core's fixed port beside other test processes. The first call enters it and
// later ones keep it: every test of the process shares it and frees the port it took. Call it
// first in the test, before the process starts a thread. Returns false when namespaces are not
// available here.
bool enter_private_network();

}  // namespace test_support
