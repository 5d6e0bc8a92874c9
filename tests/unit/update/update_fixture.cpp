#include "update_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "support/data_home.hpp"
#include "update/app_bundle.hpp"
#include "update/minisign.hpp"

namespace fs = std::filesystem;

namespace update_test {
fs::path other_signing_key(const fs::path& dir) {
  fs::create_directories(dir);
  test_support::run_to_end("/usr/bin/minisign",
                           {"-G", "-W", "-f", "-p", dir / "other.pub", "-s", dir / "other.key"});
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
  test_support::pack_image(image, source, spec.app_name);
}

}  // namespace update_test
