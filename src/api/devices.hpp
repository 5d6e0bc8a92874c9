#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "api/decode.hpp"

namespace api {

// One project that one of the account's computers reports.
struct DeviceProject {
  std::string id;
  std::optional<std::string> name;

  static constexpr std::string_view kName = "DeviceProject";
  static constexpr auto fields() {
    return std::tuple{field("id", &DeviceProject::id), field("name", &DeviceProject::name)};
  }
  bool operator==(const DeviceProject&) const = default;
};

}  // namespace api
