#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// What one stand-in tool was called with: its name and the arguments after the program name.
struct StandInCall {
  std::string tool;
  std::vector<std::string> args;
};

// Points HALVANE_STANDIN_LOG at a file in `dir` for the life of the object, so every stand-in
// tool started meanwhile (by this process or its children) records how it was called.
class StandInLog {
 public:
  explicit StandInLog(const std::filesystem::path& dir);
  ~StandInLog();
  StandInLog(const StandInLog&) = delete;
  StandInLog& operator=(const StandInLog&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::vector<StandInCall> calls() const;
  // The argument vectors of one tool, in the order of the calls.
  std::vector<std::vector<std::string>> args_of(std::string_view tool) const;
  // For tools started without waiting: waits until `count` calls of the tool are recorded or the
  // timeout passes, and returns their argument vectors.
  std::vector<std::vector<std::string>> wait_for(
      std::string_view tool, std::size_t count,
      std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 private:
  std::filesystem::path path_;
  std::optional<std::string> old_value_;
};

}  // namespace test_support
