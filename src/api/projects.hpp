#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "api/decode.hpp"

namespace api {

// A folder that assistants may use.
struct Project {
  std::string id;
  std::string name;
  std::string path;
  bool connected = false;
  bool enabled = false;
  std::int64_t active_jobs = 0;

  static constexpr std::string_view kName = "Project";
  static constexpr auto fields() {
    return std::tuple{
        field("id", &Project::id),           field("name", &Project::name),
        field("path", &Project::path),       field("connected", &Project::connected),
        field("enabled", &Project::enabled), field("active_jobs", &Project::active_jobs)};
  }
  bool operator==(const Project&) const = default;
};

}  // namespace api
