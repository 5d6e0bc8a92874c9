#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "mcp_fixture.hpp"
#include "support/data_home.hpp"
#include "support/scoped_env.hpp"

namespace mcp_test {

// The MCP fixture with a data home for the log, and a PATH of fake executables that a test
// chooses.
class ImportFixture : public McpFixture {
 protected:
  ImportFixture() { use_path({"npx", "uvx", "srv"}); }

  // PATH holds only a folder with these executables.
  void use_path(std::initializer_list<const char*> tools) {
    const auto bin = home_.path() / ("bin-" + std::to_string(++paths_));
    std::filesystem::create_directories(bin);
    for (const char* tool : tools) {
      std::ofstream(bin / tool) << "#!/bin/sh\n";
      ::chmod((bin / tool).c_str(), 0755);
    }
    ::setenv("PATH", bin.c_str(), 1);
    bin_ = bin;
  }
  std::string bin(const char* tool) const { return (bin_ / tool).string(); }

  std::string log_text() const {
    std::ifstream file(data_dir_ / "logs" / "desktop.log");
    return {std::istreambuf_iterator<char>(file), {}};
  }
  std::vector<api::Json> bodies(const std::string& route) const {
    std::vector<api::Json> out;
    for (const auto& call : core_.sent_to(route))
      out.push_back(api::parse_json(call.body.value_or("")));
    return out;
  }

  test_support::ScopedDataHome data_home_{home_.path()};
  std::filesystem::path data_dir_ = data_home_.data_dir();
  // Put back when the test ends, whatever `use_path` set.
  test_support::ScopedEnv path_{"PATH", ""};
  test_support::ScopedEnv no_user_profile_{"USERPROFILE", nullptr};
  std::filesystem::path bin_;
  int paths_ = 0;
};

}  // namespace mcp_test
