#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/app_bundle.hpp"
#include "support/https_test_server.hpp"
#include "support/installer_signing.hpp"
#include "support/scoped_env.hpp"

namespace update_test {

// The failure text of a result, or "" for a success.
template <class T>
std::string failure_of(const std::expected<T, std::string>& result) {
  return result ? std::string() : result.error();
}

using test_support::base64;
using test_support::minisign_signature;
using test_support::SignOptions;
using test_support::trusted_comment;

// A fresh minisign key pair in `dir` that the test programs do not trust; the secret key's path.
std::filesystem::path other_signing_key(const std::filesystem::path& dir);

// Points TMPDIR at a folder of this test's own for the object's life, so the private temporary
// folder, and the download folder in it, are not shared with other tests.
class OwnTempDir {
 public:
  OwnTempDir();

 private:
  test_support::ScopedEnv variable_;
};

// The test process's desktop log, line by line.
std::vector<std::string> log_lines();

// Serves fixed raw replies, or replies written by a script, by request target; anything else
// is a 404.
class ScriptedFeedServer {
 public:
  using ReplyScript = std::function<void(test_support::ReplyWriter&)>;

  ScriptedFeedServer();
  void route(const std::string& target, std::string raw_reply);
  void route(const std::string& target, ReplyScript script);
  std::string url(const std::string& target) const { return server_->url(target); }
  std::vector<test_support::HttpsRequest> requests() const { return server_->requests(); }

 private:
  std::shared_ptr<std::mutex> mutex_ = std::make_shared<std::mutex>();
  std::shared_ptr<std::map<std::string, ReplyScript>> routes_ =
      std::make_shared<std::map<std::string, ReplyScript>>();
  std::unique_ptr<test_support::HttpsTestServer> server_;
};

// A port on 127.0.0.1 that queues connections and never answers: whether anyone connected.
class SilentPort {
 public:
  SilentPort();
  ~SilentPort();
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;

  // "http://127.0.0.1:<port><target>".
  std::string url(const std::string& target) const;
  bool connected() const;

 private:
  int fd_;
  int port_ = 0;
};

// A fake installed application under a private folder of the test's data home, which the
// updater takes for the running one until the object goes.
class FakeInstall {
 public:
  explicit FakeInstall(const std::string& folder_name = "Applications");
  ~FakeInstall();
  FakeInstall(const FakeInstall&) = delete;
  FakeInstall& operator=(const FakeInstall&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path bundle() const { return root_ / "Halvane.app"; }

 private:
  std::filesystem::path root_;
};

using test_support::BundleSpec;
using test_support::plist_version;

// Builds the bundle under `work`, seals it with the codesign stand-in and packs it as the test
// disk image (a tar) at `image`.
void make_image(const std::filesystem::path& image, const std::filesystem::path& work,
                const BundleSpec& spec);

}  // namespace update_test
