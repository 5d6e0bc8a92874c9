#pragma once

#include <expected>
#include <string>

#include "datadir/data_home.hpp"

namespace datadir {

// Decides where this process keeps its files. Runs once per process, as the initialiser of the
// data-home slot (see guard.hpp); a failure text is fatal for the process.
std::expected<DataHome, std::string> resolve_data_home();

}  // namespace datadir
