#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace api_test {

// One operation and what it must hand the transport.
struct RequestRow {
  const char* name;
  std::function<bool()> call;  // true when the operation succeeded
  const char* method;
  const char* target;
  std::optional<std::string> body;
  std::uint64_t timeout;
  const char* reply = "{}";
};

template <class F>
std::function<bool()> op(F f) {
  return [f] { return f().has_value(); };
}

// Runs each row against a recording core and checks method, target, exact body and time-out.
void expect_requests(std::span<const RequestRow> rows);

}  // namespace api_test
