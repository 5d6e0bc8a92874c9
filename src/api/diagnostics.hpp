/*
 * Declares the records that the diagnostics, export and self-test requests are decoded into,
 * together with the calls that fetch them. Each record pairs its JSON keys with its members in
 * fields(), and compares member by member. A SelfTest holds its steps, whose state stays plain
 * text until step_state_of sorts it into a StepState.
 */
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "api/decode.hpp"
#include "api/error.hpp"
#include "api/json.hpp"

// What the core reports about itself, the diagnostics package it writes, and the connection
// self-test.
namespace api {

struct Diagnostics {
  std::string core_version;
  std::string lumaport_version;
  std::string os;
  std::string arch;
  std::string gateway_url;
  std::string data_dir;
  std::string logs_dir;
  std::string local_api_listen;
  std::string lumaport_listen;
  // Held as a JSON value instead of a record, so a change of keys inside it needs no change here.
  std::optional<Json> startup;  // states only, taken over unchanged

  static constexpr std::string_view kName = "Diagnostics";
  // A new member has to be listed here as well, because its key is tied to it nowhere else in the
  // record.
  static constexpr auto fields() {
    return std::tuple{field("core_version", &Diagnostics::core_version),
                      field("lumaport_version", &Diagnostics::lumaport_version),
                      field("os", &Diagnostics::os),
                      field("arch", &Diagnostics::arch),
                      field("gateway_url", &Diagnostics::gateway_url),
                      field("data_dir", &Diagnostics::data_dir),
                      field("logs_dir", &Diagnostics::logs_dir),
                      field("local_api_listen", &Diagnostics::local_api_listen),
                      field("lumaport_listen", &Diagnostics::lumaport_listen),
                      field("startup", &Diagnostics::startup)};
  }
  // Covers startup too, and ordered_json compares members in sequence, so two values that differ
  // just in the order of their startup keys are unequal.
  bool operator==(const Diagnostics&) const = default;
};

struct ExportedDiagnostics {
  std::string path;
  bool opened = false;  // the core has already revealed the file

  static constexpr std::string_view kName = "ExportedDiagnostics";
  static constexpr auto fields() {
    return std::tuple{field("path", &ExportedDiagnostics::path),
                      field("opened", &ExportedDiagnostics::opened)};
  }
  bool operator==(const ExportedDiagnostics&) const = default;
};

struct SelfTestStep {
  std::string key;
  std::string label;
  // Kept as text so that an unknown word survives decoding and can still be shown or compared.
  std::string state;  // "ok", "fail"; anything else neither
  // Optional, so a step without a value stays distinct from one that reports 0.
  std::optional<std::int64_t> ms;
  std::string detail;

  static constexpr std::string_view kName = "SelfTestStep";
  static constexpr auto fields() {
    return std::tuple{field("key", &SelfTestStep::key), field("label", &SelfTestStep::label),
                      field("state", &SelfTestStep::state), field("ms", &SelfTestStep::ms),
                      field("detail", &SelfTestStep::detail)};
  }
  bool operator==(const SelfTestStep&) const = default;
};

struct SelfTest {
  // Read from the reply, not worked out from steps, so code here must not assume that the two
  // agree.
  bool ok = false;
  std::vector<SelfTestStep> steps;  // in the order they ran

  static constexpr std::string_view kName = "SelfTest";
  static constexpr auto fields() {
    return std::tuple{field("ok", &SelfTest::ok), field("steps", &SelfTest::steps)};
  }
  bool operator==(const SelfTest&) const = default;
};

// GET /v1/diagnostics.
std::expected<Diagnostics, ApiError> get_diagnostics();

// POST /v1/diagnostics/export: the core writes the package and says where.
std::expected<ExportedDiagnostics, ApiError> export_diagnostics();

// POST /v1/selftest (90 s).
std::expected<SelfTest, ApiError> run_self_test();

// A switch over this has to handle Other, which stands for whatever word is neither "ok" nor
// "fail".
enum class StepState : std::uint8_t { Ok, Fail, Other };
StepState step_state_of(const SelfTestStep& step);

}  // namespace api
