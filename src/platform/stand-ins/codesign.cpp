// Stands in for the macOS code-signing tool with a real check of our own kind of seal (see
// support/bundle_seal.hpp):
//   codesign --verify --deep --strict -R =<requirement> <bundle>
// succeeds only when the seal matches every entry of the bundle and the requirement names its
// identifier and its signer's fingerprint as root. Test fixtures are sealed with
//   codesign --force --sign <32-byte seed file> --identifier <identifier> <bundle>
#include <cstdio>
#include <regex>
#include <string>
#include <string_view>

#include "support/bundle_seal.hpp"
#include "support/invocation_log.hpp"

namespace {
constexpr int kFailed = 1;
constexpr int kUsage = 64;

int verify(std::string_view requirement, const char* bundle) {
  static const std::regex kRequirement(
      R"re(=identifier "([^"]*)" and certificate root = H"([0-9a-f]{40})")re");
  std::cmatch wanted;
  const std::string text(requirement);
  if (!std::regex_match(text.c_str(), wanted, kRequirement)) {
    std::fputs("codesign: unsupported requirement\n", stderr);
    return kFailed;
  }
  const auto seal = stand_in::check_seal(bundle);
  if (!seal) {
    std::fprintf(stderr, "%s: a sealed resource is missing or invalid\n", bundle);
    return kFailed;
  }
  if (seal->identifier != wanted[1].str() || seal->fingerprint != wanted[2].str()) {
    std::fprintf(stderr, "%s: does not satisfy its designated Requirement\n", bundle);
    return kFailed;
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  stand_in::record_invocation("codesign", argc, argv);
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 6 && args[0] == "--verify" && args[1] == "--deep" && args[2] == "--strict" &&
      args[3] == "-R") {
    return verify(args[4], argv[6]);
  }
  if (args.size() == 6 && args[0] == "--force" && args[1] == "--sign" &&
      args[3] == "--identifier") {
    return stand_in::seal_bundle(argv[6], args[4], argv[3]) ? 0 : kFailed;
  }
  std::fputs("codesign: unsupported arguments\n", stderr);
  return kUsage;
}
