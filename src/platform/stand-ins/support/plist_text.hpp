#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace stand_in {

// The <string> value that follows <key>`key`</key> in an XML property list, entities decoded;
// none when the file or the entry is not there.
std::optional<std::string> plist_string(const std::filesystem::path& plist, const std::string& key);

}  // namespace stand_in
