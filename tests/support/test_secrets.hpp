#pragma once

// The secrets that tests type in: passwords, OAuth client secrets, and the header and variable
// values of MCP services. scripts/check-test-logs reads every quoted text of this file and fails
// when one of them, or an e-mail code that a development core mailed during the tests, shows up
// in a log the test suite left behind. Tests that want that check take their secrets from here.
namespace test_secrets {

inline constexpr const char* kPassword = "correct-horse-7";
inline constexpr const char* kWrongPassword = "wrong-password-19";
inline constexpr const char* kNewPassword = "battery-staple-42";
inline constexpr const char* kClientSecret = "oauth-client-secret-5e1f";
inline constexpr const char* kHeaderValue = "api-key-value-77a3";
inline constexpr const char* kEnvValue = "env-value-c0ffee";

}  // namespace test_secrets
