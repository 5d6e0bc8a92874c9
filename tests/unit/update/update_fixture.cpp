#include "update_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/data_home.hpp"
#include "update/app_bundle.hpp"
#include "update/minisign.hpp"

namespace fs = std::filesystem;

namespace update_test {
namespace {
const fs::path kFixtures = fs::path(HALVANE_SOURCE_DIR) / "tests/fixtures/update";

std::string run_minisign(const std::vector<std::string>& args) {
  return test_support::run_to_end("/usr/bin/minisign", args);
}

std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t chunk = 0;
    for (std::size_t j = 0; j < 3; ++j) {
      chunk = chunk << 8 | (j < n ? static_cast<unsigned char>(bytes[i + j]) : 0u);
    }
    for (std::size_t j = 0; j < 4; ++j) {
      out += j <= n ? kDigits[(chunk >> (18 - 6 * j)) & 63] : '=';
    }
  }
  return out;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
}  // namespace

std::string minisign_signature(const fs::path& file, const std::string& comment,
                               const SignOptions& options) {
  const fs::path key = options.key.empty() ? kFixtures / "signing.key" : options.key;
  const fs::path signature = file.string() + ".minisig";
  std::vector<std::string> args = {"-S", "-s", key, "-m", file, "-x", signature, "-t", comment};
  if (options.legacy) args.push_back("-l");
  run_minisign(args);
  return base64(read_file(signature));
}

std::string trusted_comment(const std::string& file, const std::string& version) {
  return "timestamp:1\tfile:" + file + "\tversion:" + version;
}

fs::path other_signing_key(const fs::path& dir) {
  fs::create_directories(dir);
  run_minisign({"-G", "-W", "-f", "-p", dir / "other.pub", "-s", dir / "other.key"});
  return dir / "other.key";
}

void use_own_temp_dir() {
  const fs::path dir = test_support::use_test_data_home().parent_path() / "tmp";
  fs::create_directories(dir);
  ::setenv("TMPDIR", dir.c_str(), 1);
}

std::vector<std::string> log_lines() {
  std::ifstream in(test_support::use_test_data_home() / "logs" / "desktop.log");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

ScriptedFeedServer::ScriptedFeedServer() {
  server_ = std::make_unique<test_support::HttpsTestServer>(
      [mutex = mutex_, routes = routes_](const test_support::HttpsRequest& request,
                                         test_support::ReplyWriter& reply) {
        std::string raw;
        {
          std::lock_guard lock(*mutex);
          const auto found = routes->find(request.target);
          raw = found != routes->end() ? found->second : test_support::http_reply(404, "");
        }
        reply.write(raw);
      });
}

void ScriptedFeedServer::route(const std::string& target, std::string raw_reply) {
  std::lock_guard lock(*mutex_);
  (*routes_)[target] = std::move(raw_reply);
}

FakeInstall::FakeInstall(const std::string& folder_name) {
  root_ = test_support::use_test_data_home() / folder_name;
  fs::remove_all(root_);
  const fs::path exe = bundle() / "Contents" / "MacOS" / "halvane";
  fs::create_directories(exe.parent_path());
  std::ofstream(exe) << "#!/bin/sh\n";
  update::set_executable_for_tests(exe);
}

FakeInstall::~FakeInstall() {
  update::set_executable_for_tests({});
  fs::remove_all(root_);
}

void make_image(const fs::path& image, const fs::path& work, const BundleSpec& spec) {
  const fs::path source = work / "image-source";
  fs::remove_all(source);
  fs::create_directories(source);
  test_support::make_bundle(source / spec.app_name, spec, work);
  fs::remove(image);
  if (spec.not_an_image) {
    std::ofstream(image) << "not a disk image";
    return;
  }
  (void)test_support::run_to_end("/bin/tar", {"-cf", image, "-C", source, spec.app_name});
}

}  // namespace update_test
