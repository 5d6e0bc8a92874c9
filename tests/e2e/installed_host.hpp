#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host_session.hpp"
#include "support/app_bundle.hpp"

namespace e2e {

// Where the build put the programs under test.
inline const std::filesystem::path kBin = HALVANE_BIN_DIR;

// The number that follows `prefix` in the n-th (from 1) log message that starts with it.
std::optional<pid_t> pid_in_log(const std::vector<std::string>& messages, std::string_view prefix,
                                std::size_t nth);

// A real host installed as Halvane.app in a folder of the fixture home: the test build of
// halvane (which trusts the bundles tests seal) hard-linked in, the development core and the
// stand-in tools beside it. The host's own bundle is found from its canonical executable path.
class InstalledHost : public HostSession {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Installs the bundle under `folder_name` of the fixture home and makes it the program.
  void install_in(const std::string& folder_name);
  // A staged bundle of `version`, sealed by the signer the test build trusts.
  void stage(std::string_view version);
  static test_support::BundleSpec bundle_spec(std::string_view version);

  std::filesystem::path bundle() const { return folder_ / "Halvane.app"; }
  std::filesystem::path staged() const { return folder_ / ".Halvane-update.app"; }
  std::filesystem::path old_bundle() const { return folder_ / ".Halvane-old.app"; }

  bool install(const std::filesystem::path& path);
  // The text of the n-th (from 1) failure dialog, after checking its title.
  std::string dialog_text(std::size_t nth);
  // After the host ended for an update: `version` is in place, nothing is left beside it, and
  // the host that the relaunch opened runs from the bundle (it is stopped at the end).
  void expect_new_version_opened(std::string_view version);

  std::filesystem::path folder_;
  std::optional<pid_t> relaunched_;
};

}  // namespace e2e
