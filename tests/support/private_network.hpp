#pragma once

#include <gtest/gtest.h>

namespace test_support {

// Moves this process into a network namespace of its own with only loopback up, so a test can
// use the core's fixed port beside other tests. The first call enters it; later calls say whether
// it did. A namespace belongs to a thread, and threads inherit it when they start: a thread
// started before the first call (a request pool) would stay outside, so test programs enter it
// before their first test (below).
bool enter_private_network();

// Enters the private network before the first test of every program that includes this header.
class PrivateNetworkEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { enter_private_network(); }
};

inline ::testing::Environment* const kPrivateNetworkEnvironment =
    ::testing::AddGlobalTestEnvironment(new PrivateNetworkEnvironment);

}  // namespace test_support
