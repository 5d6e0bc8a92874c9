#pragma once

#include <filesystem>

namespace test_support {

// Copies the logs of a test home that is about to go (log files, JSON-lines records and the
// development core's mail outbox) to test-logs/<home name>/ in the build tree, where
// scripts/check-test-logs looks for secrets once the suite has run.
void keep_logs(const std::filesystem::path& home);

}  // namespace test_support
