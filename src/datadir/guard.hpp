#pragma once

#include <expected>
#include <string>

#include "datadir/data_home.hpp"

namespace datadir {

// The process-wide data-home slot. The first call runs the resolution; concurrent first callers
// wait for it; every call returns the same result. Only the entry calls this.
const std::expected<DataHome, std::string>& force_data_home();

// For tests, which play many processes in one: resolves the data home anew from the environment
// of this moment, as the entry of a new process would, and puts it in the slot. Results handed out
// earlier stay readable.
const std::expected<DataHome, std::string>& resolve_data_home_again();

// The guard every reader of the data home goes through. Without a resolved data home it prints
// "数据位置尚未准备,启动已停止" on standard error and ends the process with status 78; it never
// starts the resolution itself.
const DataHome& require_data_home();

}  // namespace datadir
