/*
 * Sends the three diagnostics requests to the local API, each giving a decoded record or an
 * ApiError, and sorts the state word of a self-test step into an enum.
 */
#include "api/diagnostics.hpp"

#include "api/request.hpp"

namespace api {
namespace {

constexpr std::uint64_t kSelfTestTimeoutSecs = 90;

}  // namespace

std::expected<Diagnostics, ApiError> get_diagnostics() {
  return request_record<Diagnostics>("GET", "/v1/diagnostics", std::nullopt,
                                     kDefaultReadTimeoutSecs);
}

std::expected<ExportedDiagnostics, ApiError> export_diagnostics() {
  return request_record<ExportedDiagnostics>("POST", "/v1/diagnostics/export", std::nullopt,
                                             kDefaultReadTimeoutSecs);
}

std::expected<SelfTest, ApiError> run_self_test() {
  return request_record<SelfTest>("POST", "/v1/selftest", std::nullopt, kSelfTestTimeoutSecs);
}

// Matches exactly and by case: "OK", an empty state and an unknown word all give Other instead of
// an error.
StepState step_state_of(const SelfTestStep& step) {
  if (step.state == "ok") return StepState::Ok;
  return step.state == "fail" ? StepState::Fail : StepState::Other;
}

}  // namespace api
