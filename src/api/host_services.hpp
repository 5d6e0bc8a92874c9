#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// What the local-API client needs of the process and the text functions: the data folder, the
// log and the user message of an error reply.
namespace api::host {

std::filesystem::path data_dir();
void log(std::string_view message);
std::string error_message(std::uint16_t status, std::string_view code, std::string_view message);

}  // namespace api::host
