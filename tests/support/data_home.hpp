#pragma once

#include <filesystem>

namespace test_support {

// Gives this test process a data home: a private folder under the build tree named by
// OSTREL_HOME (with HOME beside it), resolved once for the whole process as the entry would. Later
// calls return the same folder. It is removed when the process exits.
const std::filesystem::path& use_test_data_home();

}  // namespace test_support
