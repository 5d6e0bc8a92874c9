#pragma once

#include <expected>
#include <filesystem>

#include "datadir/data_dir_error.hpp"
#include "datadir/data_dir_fs.hpp"
#include "datadir/data_dir_request.hpp"

namespace datadir {

// Chooses the data home under the coordination lock: the explicit path when OSTREL_HOME names
// one, else the new default folder, into which a legacy folder that is not in use is moved
// first. The lock is released before it returns.
std::expected<std::filesystem::path, DataDirError> coordinate_data_dir(
    const DataDirRequest& request, DataDirFs& fs);

}  // namespace datadir
