#include "app_bundle.hpp"

#include <fstream>
#include <stdexcept>

#include "sys/child.hpp"
#include "update/system_tool.hpp"

namespace fs = std::filesystem;

namespace test_support {
namespace {
const fs::path kStandIns = fs::path(HALVANE_BIN_DIR) / "stand-ins";

std::string info_plist(const BundleSpec& spec) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleExecutable</key>
  <string>halvane</string>
  <key>CFBundleIdentifier</key>
  <string>)" +
         spec.plist_identifier +
         R"(</string>
  <key>CFBundleShortVersionString</key>
  <string>)" +
         spec.version +
         R"(</string>
</dict>
</plist>
)";
}

void write_executable(const fs::path& program, const BundleSpec& spec) {
  if (!spec.executable.empty()) {
    fs::create_hard_link(spec.executable, program);
    return;
  }
  std::ofstream(program) << "#!/bin/sh\nexit 0\n";
  fs::permissions(program, fs::perms::owner_all);
}

sys::Captured run_captured(const fs::path& program, const std::vector<std::string>& args) {
  sys::SpawnOptions options;
  options.program = program;
  options.args = args;
  options.out = sys::Stdio::pipe;
  options.err = sys::Stdio::pipe;
  auto child = sys::spawn(options);
  if (!child) throw std::runtime_error(program.string() + ": " + child.error().message());
  auto done = child->communicate();
  if (!done) throw std::runtime_error(program.string() + ": " + done.error().message());
  return *done;
}
}  // namespace

std::string run_to_end(const fs::path& program, const std::vector<std::string>& args) {
  const auto done = run_captured(program, args);
  if (!done.status.success()) throw std::runtime_error(program.string() + " failed: " + done.err);
  return done.out;
}

void make_bundle(const fs::path& bundle, const BundleSpec& spec, const fs::path& work) {
  const fs::path macos = bundle / "Contents" / "MacOS";
  fs::remove_all(bundle);
  fs::create_directories(macos);
  fs::create_directories(bundle / "Contents" / "Resources");
  std::ofstream(bundle / "Contents" / "Info.plist") << info_plist(spec);
  write_executable(macos / "halvane", spec);
  for (const auto& [name, target] : spec.links_beside_executable) {
    fs::create_symlink(target, macos / name);
  }
  std::ofstream(bundle / "Contents" / "Resources" / "notes.txt") << "release " << spec.version;
  fs::create_symlink("notes.txt", bundle / "Contents" / "Resources" / "notes-link.txt");
  fs::path seed = fs::path(HALVANE_SOURCE_DIR) / "tests/fixtures/update/bundle-signer.seed";
  if (spec.other_signer) {
    seed = work / "other-signer.seed";
    std::ofstream(seed) << "some other signer, not trusted!!";
  }
  (void)run_to_end(kStandIns / "codesign",
                   {"--force", "--sign", seed, "--identifier", spec.sealed_identifier, bundle});
  if (spec.change_after_sealing) {
    std::ofstream(bundle / "Contents" / "Resources" / "notes.txt") << "releasE " << spec.version;
  }
  if (spec.add_after_sealing) std::ofstream(macos / "extra") << "x";
}

void pack_image(const fs::path& image, const fs::path& source, const std::string& name) {
  const auto done =
      run_captured("/bin/tar", {"--warning=no-file-changed", "-cf", image, "-C", source, name});
  // The program is hard-linked from the build, and tests running beside this one link and
  // unlink it too: its change time moves under tar, which then ends with 1 though no byte changed.
  constexpr int kFileChanged = 1;
  if (done.status.signal != 0 || (done.status.code != 0 && done.status.code != kFileChanged)) {
    throw std::runtime_error("tar failed: " + done.err);
  }
}

std::string plist_version(const fs::path& bundle) {
  return update::read_plist_value(bundle / "Contents" / "Info.plist", "CFBundleShortVersionString")
      .value_or("");
}

}  // namespace test_support
