#include "stand_in_log.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <thread>

namespace test_support {

StandInLog::StandInLog(const std::filesystem::path& dir) : path_(dir / "stand-in-calls.jsonl") {
  // An unset variable stays nullopt, distinct from one set to empty, so the destructor can restore
  // either.
  if (const char* old = std::getenv("HALVANE_STANDIN_LOG")) old_value_ = old;
  // Lines left by an earlier log in the same folder would count as new calls.
  std::filesystem::remove(path_);
  ::setenv("HALVANE_STANDIN_LOG", path_.c_str(), 1);
}

StandInLog::~StandInLog() {
  if (old_value_) {
    ::setenv("HALVANE_STANDIN_LOG", old_value_->c_str(), 1);
  } else {
    ::unsetenv("HALVANE_STANDIN_LOG");
  }
}

std::vector<StandInCall> StandInLog::calls() const {
  std::vector<StandInCall> result;
  std::ifstream in(path_, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // A line still being written has no line feed yet; it is read on the next call.
  for (std::size_t begin = 0, end; (end = text.find('\n', begin)) != std::string::npos;
       begin = end + 1) {
    auto entry = nlohmann::json::parse(text.substr(begin, end - begin));
    result.push_back(
        {entry.at("tool").get<std::string>(), entry.at("args").get<std::vector<std::string>>()});
  }
  return result;
}

std::vector<std::vector<std::string>> StandInLog::args_of(std::string_view tool) const {
  std::vector<std::vector<std::string>> result;
  for (auto& call : calls()) {
    if (call.tool == tool) result.push_back(std::move(call.args));
  }
  return result;
}

std::vector<std::vector<std::string>> StandInLog::wait_for(
    std::string_view tool, std::size_t count, std::chrono::milliseconds timeout) const {
  const auto give_up = std::chrono::steady_clock::now() + timeout;
  // Read once before the loop, so even a zero timeout reports what is already recorded.
  auto found = args_of(tool);
  while (found.size() < count && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    found = args_of(tool);
  }
  // After a timeout this holds fewer than `count` entries.
  return found;
}

}  // namespace test_support
