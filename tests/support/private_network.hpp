#pragma once

namespace test_support {

// Moves the calling process into a network namespace of its own with only loopback up, so a test
// can use the core's fixed port beside other tests. Call it first in the test, while the process
// still has one thread. Returns false when namespaces are not available here.
bool enter_private_network();

}  // namespace test_support
