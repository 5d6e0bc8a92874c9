/*
 * Runs the installer download against a local scripted server and checks what the user is told,
 * what progress is reported and what is left on disk. Each test signs an image, serves it or a
 * damaged reply, and calls the download through the fixture, which records the progress steps. A
 * file is saved after the size, the signature and the signed file name and version have passed. A
 * refused download must leave the folder as it was, so the fixture plants an older file there and
 * looks for it afterwards.
 */
#include "update/download.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "support/data_home.hpp"
#include "support/scoped_env.hpp"
#include "update/app_bundle.hpp"
#include "update_fixture.hpp"

namespace {
namespace fs = std::filesystem;
using test_support::http_reply;
using update::DownloadProgress;
using update::UpdateOffer;
using update_test::FakeInstall;
using update_test::ScriptedFeedServer;

// Stands for a signature that does not hold for the bytes received, whether the image, the key or
// the signature format is at fault.
const std::string kNotVerified =
    "安装包没有通过安全校验，已取消更新。请稍后重试，或到官网下载最新安装包。";
// Here the signature itself holds, but its signed comment names another file or version than the
// offer, or the version is not newer than the running one.
const std::string kMismatch = "下载的安装包与新版本对不上，已取消更新。请到官网下载最新安装包。";
const std::string kTooLarge = "下载的安装包不完整，已取消更新。请重试，或到官网下载最新安装包。";
const std::string kInterrupted = "下载中断，请检查网络后重试。";
const std::string kNotSaved = "无法保存安装包。请检查磁盘空间后重试。";
const std::string kInstaller = "Halvane-1.0.0-arm64.dmg";
// A reply that announces no length: only the end of the connection ends its body.
const std::string kHeadWithoutLength = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// An installer image of `size` bytes that are not all alike.
std::string image_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  // 251 is prime and 131 no multiple of it, so the pattern passes through 251 different values
  // before it repeats. That length does not line up with power-of-two blocks, so lost or swapped
  // blocks would show.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 131 % 251);
  return bytes;
}

// A body without a length of `size` bytes, written a mebibyte at a time until the client stops
// taking them; `sent` counts the bytes it took.
ScriptedFeedServer::ReplyScript streamed_body(std::uint64_t size,
                                              std::shared_ptr<std::atomic<std::uint64_t>> sent) {
  // The script holds its own share of the counter, so the count stays valid for as long as either
  // side needs it.
  return [size, sent](test_support::ReplyWriter& reply) {
    const std::string piece = image_bytes(1024 * 1024);
    if (!reply.write(kHeadWithoutLength)) return;
    for (std::uint64_t left = size; left > 0;) {
      // The minimum is taken in 64 bits, then narrowed; the last piece may be shorter than a
      // mebibyte.
      const std::size_t now = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
      if (!reply.write(std::string_view(piece).substr(0, now))) return;
      *sent += now;
      left -= now;
    }
  };
}

// Files of this process cannot grow past `bytes` while it lives, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the code under test can handle, so this comes before the limit
    // is set.
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    // The soft limit alone is lowered. The hard limit stays, since an ordinary process could not
    // raise it again in the destructor.
    const rlimit limit{bytes, old_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }
  // A copy would restore the old limit and handler a second time, perhaps while the first is still
  // in use.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

// GoogleTest builds a new fixture for each test, so the server, its routes and the recorded
// progress start empty. The folders on disk outlast a test, which is why SetUp clears them.
class Download : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = test_support::use_test_data_home() / "download-work";
    fs::remove_all(work_);
    fs::create_directories(work_);
    image_ = image_bytes(300 * 1024);
    // Signing works on a file, so the image is kept on disk as well as in memory, from where it is
    // served. Both must hold the same bytes.
    std::ofstream(work_ / kInstaller, std::ios::binary) << image_;
    // Something an earlier download left, which a refused download must not touch.
    const fs::path dir = update::update_download_dir().value();
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "earlier.dmg") << "earlier";
  }
  void TearDown() override { fs::remove_all(work_); }

  // Serves the signed image at "/i.dmg" as good_offer_.
  void offer_good_image() {
    server_.route("/i.dmg", http_reply(200, image_));
    good_offer_ = offer("/i.dmg", sign(update_test::trusted_comment(kInstaller, "1.0.0")));
  }

  // Signs the good image on disk, whatever bytes the server will send. A test gets a mismatch by
  // serving other bytes or by changing the comment or options.
  std::string sign(const std::string& comment, const update_test::SignOptions& options = {}) {
    return update_test::minisign_signature(work_ / kInstaller, comment, options);
  }

  // The initialisers follow the member order of UpdateOffer. The size stays empty unless a test
  // sets it, and "0.0.55" is the running version.
  UpdateOffer offer(const std::string& target, std::string signature,
                    std::string version = "1.0.0") const {
    return {std::nullopt,        std::move(version),   "0.0.55",
            server_.url(target), std::move(signature), std::nullopt};
  }

  std::expected<fs::path, std::string> download(const UpdateOffer& offer) {
    // Steps of an earlier call in the same test would otherwise mix with the new ones.
    progress_.clear();
    return update::download_update(
        offer, [this](const DownloadProgress& step) { progress_.push_back(step); });
  }

  // A good image whose saving fails: the user reads the save's sentence, the log says why.
  void expect_not_saved(const std::string& logged_reason) {
    // The log may already hold lines, so its length is compared: the failed save must add exactly
    // one. Call offer_good_image first, as the offer is empty until then.
    const auto before = update_test::log_lines().size();
    EXPECT_EQ(update_test::failure_of(download(good_offer_)), kNotSaved);
    const auto lines = update_test::log_lines();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_THAT(lines.back(), ::testing::HasSubstr("保存安装包失败:"));
    EXPECT_THAT(lines.back(), ::testing::HasSubstr(logged_reason));
  }

  // The older file must still be there too, which shows that a refused download did not clear the
  // folder on its way.
  static bool nothing_written() {
    const fs::path dir = update::update_download_dir().value();
    return fs::exists(dir / "earlier.dmg") && !fs::exists(dir / kInstaller);
  }

  // Members are destroyed in reverse order, so the temporary folder outlives the install and the
  // server declared below it.
  update_test::OwnTempDir temp_dir_;
  fs::path work_;
  std::string image_;
  FakeInstall install_;
  ScriptedFeedServer server_;
  std::vector<DownloadProgress> progress_;
  UpdateOffer good_offer_;
};

TEST_F(Download, ASignedImageLandsByteIdenticalInThePrivateFolder) {
  // The signed comment says "v1.0.0" and the offer "1.0.0"; the leading v must not count as a
  // difference.
  server_.route("/i.dmg", http_reply(200, image_));
  const auto saved =
      download(offer("/i.dmg", sign(update_test::trusted_comment(kInstaller, "v1.0.0"))));

  ASSERT_TRUE(saved.has_value()) << saved.error();
  EXPECT_EQ(*saved, update::update_download_dir().value() / kInstaller);
  EXPECT_EQ(read_file(*saved), image_);
  // A successful save, unlike a refused one, clears out what was there before. The folder and its
  // parent are open to the owner alone.
  EXPECT_FALSE(fs::exists(saved->parent_path() / "earlier.dmg"));
  EXPECT_EQ(fs::status(saved->parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(saved->parent_path().parent_path()).permissions() & fs::perms::all,
            fs::perms::owner_all);

  const std::uint64_t size = image_.size();
  // There must be a first step with 0 bytes and a last one with all of them; in between, the count
  // may repeat but not fall.
  ASSERT_GE(progress_.size(), 2u);
  EXPECT_EQ(progress_.front(), (DownloadProgress{0, size}));
  EXPECT_EQ(progress_.back(), (DownloadProgress{size, size}));
  for (std::size_t i = 1; i < progress_.size(); ++i) {
    EXPECT_LE(progress_[i - 1].received, progress_[i].received);
  }
}

TEST_F(Download, WithoutALengthTheOffersSizeIsExpectedAndOtherwiseNone) {
  const std::string comment = update_test::trusted_comment(kInstaller, "1.0.0");
  // Closing the connection ends a body that announces no length.
  server_.route("/i.dmg", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + image_);
  auto sized = offer("/i.dmg", sign(comment));
  // With no length in the reply, the offer's size serves as the total shown to the user.
  sized.size = image_.size();
  ASSERT_TRUE(download(sized).has_value());
  EXPECT_EQ(progress_.front(), (DownloadProgress{0, image_.size()}));

  ASSERT_TRUE(download(offer("/i.dmg", sign(comment))).has_value());
  EXPECT_EQ(progress_.front(), (DownloadProgress{0, std::nullopt}));
  EXPECT_EQ(progress_.back(), (DownloadProgress{image_.size(), std::nullopt}));

  // The size also serves as a check: 307'201 bytes are expected, 307'200 arrive, and the download
  // counts as incomplete.
  sized.size = image_.size() + 1;
  EXPECT_EQ(update_test::failure_of(download(sized)), "下载不完整，请重试。");
}

TEST_F(Download, RefusedImagesLeaveNothingOnDisk) {
  const std::string good = update_test::trusted_comment(kInstaller, "v1.0.0");
  std::string flipped = image_;
  // One bit changes and the length stays the same, so the size checks pass and the signature has
  // to catch it.
  flipped[1000] ^= 0x01;
  const fs::path other_key = update_test::other_signing_key(work_ / "other");
  struct Case {
    std::string name;
    std::string reply;
    std::string signature;
    std::string version;
    std::string failure;
  };
  // The signed comment consists of fields separated by tabs, so "file:" after a blank does not
  // start a field and is not accepted. In the "not newer" case file, version and signature agree,
  // leaving the comparison with the running 0.0.55 to refuse it. 268435456 is 256 * 1024 * 1024:
  // that length is allowed and then fails as incomplete, while one byte more is refused from the
  // header.
  const std::vector<Case> cases = {
      {"one flipped byte", http_reply(200, flipped), sign(good), "1.0.0", kNotVerified},
      {"legacy signature", http_reply(200, image_), sign(good, {.key = {}, .legacy = true}),
       "1.0.0", kNotVerified},
      {"another key", http_reply(200, image_), sign(good, {.key = other_key}), "1.0.0",
       kNotVerified},
      {"signature not Base64", http_reply(200, image_), "not base64!", "1.0.0", kNotVerified},
      {"another file", http_reply(200, image_),
       sign(update_test::trusted_comment("Halvane-1.0.1-arm64.dmg", "1.0.0")), "1.0.0", kMismatch},
      {"file not at a field's start", http_reply(200, image_),
       sign("timestamp:1 file:" + kInstaller + "\tversion:1.0.0"), "1.0.0", kMismatch},
      {"another version", http_reply(200, image_),
       sign(update_test::trusted_comment(kInstaller, "1.0.1")), "1.0.0", kMismatch},
      {"not newer than the running one", http_reply(200, image_),
       sign(update_test::trusted_comment("Halvane-0.0.55-arm64.dmg", "0.0.55")), "0.0.55",
       kMismatch},
      {"1000 announced, 999 sent",
       "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + image_.substr(0, 999), sign(good),
       "1.0.0", "下载不完整，请重试。"},
      {"exactly 256 MiB announced, 1000 sent",
       "HTTP/1.1 200 OK\r\nContent-Length: 268435456\r\n\r\n" + image_.substr(0, 1000), sign(good),
       "1.0.0", "下载不完整，请重试。"},
      {"over 256 MiB announced",
       "HTTP/1.1 200 OK\r\nContent-Length: 268435457\r\n\r\n" + image_.substr(0, 1000), sign(good),
       "1.0.0", kTooLarge},
      {"503", http_reply(503, "busy"), sign(good), "1.0.0", "下载失败，请稍后重试。"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    // Each case has its own address, so no reply of an earlier case can be served again.
    const std::string target = "/case-" + std::to_string(i) + ".dmg";
    server_.route(target, c.reply);
    EXPECT_EQ(update_test::failure_of(download(offer(target, c.signature, c.version))), c.failure);
    EXPECT_TRUE(nothing_written());
    // A length over the limit is refused before the first progress step, so no body is read for
    // it.
    if (c.failure == kTooLarge) {
      EXPECT_TRUE(progress_.empty()) << "read before the size check";
    }
  }
}

TEST_F(Download, ABodyBrokenOffIsAnInterruptionWithOrWithoutAnAnnouncedLength) {
  const std::string signature = sign(update_test::trusted_comment(kInstaller, "1.0.0"));
  const std::string with_length =
      "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(image_.size()) + "\r\n\r\n";
  // Without a length, an orderly close is a normal end of the body. A connection that breaks must
  // still be told apart from it, or half an image would pass as a whole one.
  for (const std::string& head : {with_length, kHeadWithoutLength}) {
    SCOPED_TRACE(head);
    server_.route("/i.dmg", [this, head](test_support::ReplyWriter& reply) {
      reply.write(head + image_.substr(0, image_.size() / 2));
      reply.break_off();
    });
    EXPECT_EQ(update_test::failure_of(download(offer("/i.dmg", signature))), kInterrupted);
    EXPECT_TRUE(nothing_written());
  }
}

TEST_F(Download, ABodyWithoutALengthIsHeldTo256MiBAsItArrives) {
  const std::string signature = sign(update_test::trusted_comment(kInstaller, "1.0.0"));
  const std::uint64_t limit = update::kMaxInstallerBytes;
  struct Case {
    std::string name;
    std::uint64_t body_bytes;
    std::string failure;
  };
  const std::vector<Case> cases = {
      // Read whole, so the signature check is reached and refuses the stand-in bytes.
      {"exactly 256 MiB", limit, kNotVerified},
      {"far more than 256 MiB", 2 * limit, kTooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The large body is 512 MiB. The bound checked below is 288 MiB: the limit plus 32 MiB for
    // data already on its way when the client stops.
    const auto sent = std::make_shared<std::atomic<std::uint64_t>>(0);
    server_.route("/big.dmg", streamed_body(c.body_bytes, sent));
    EXPECT_EQ(update_test::failure_of(download(offer("/big.dmg", signature))), c.failure);
    ASSERT_FALSE(progress_.empty());
    EXPECT_EQ(progress_.front(), (DownloadProgress{0, std::nullopt}));
    EXPECT_LE(progress_.back().received, limit);
    EXPECT_TRUE(nothing_written());
    // What the client stopped taking stays in the pipes: a few pieces, not the rest.
    EXPECT_LT(*sent, limit + 32 * 1024 * 1024) << "the body was read on past the limit";
  }
}

TEST_F(Download, AnImageThatCannotBeWrittenOutIsNotSaved) {
  offer_good_image();
  // Set after the image is signed, so the files needed for that are not cut. Half the image, 150
  // KiB, fits before a write fails.
  const FileSizeLimit full_disk(image_.size() / 2);
  expect_not_saved("File too large");
}

TEST_F(Download, AnImageWhoseFolderCannotBeMadeIsNotSaved) {
  offer_good_image();
  std::ofstream(work_ / "a-file") << "not a folder";
  // The temporary folder now points at a plain file, so no folder can be made beneath it.
  const test_support::ScopedEnv temp("TMPDIR", (work_ / "a-file").c_str());
  expect_not_saved("Not a directory");
}

TEST_F(Download, AnUnusableOfferOrLocationFailsBeforeAnyRequest) {
  const std::string signature = sign(update_test::trusted_comment(kInstaller, "1.0.0"));
  server_.route("/i.dmg", http_reply(200, image_));
  auto plain = offer("/i.dmg", signature);
  // The address differs by its scheme, http in place of https, and is refused for that before a
  // connection is made.
  plain.url = "http://127.0.0.1/i.dmg";
  EXPECT_EQ(update_test::failure_of(download(plain)),
            "更新信息有误，已取消更新。请到官网下载最新安装包。");
  EXPECT_EQ(update_test::failure_of(download(offer("/i.dmg", signature, "1.0.0+build"))),
            "更新信息有误。请稍后重试，或到官网下载最新安装包。");
  {
    // The block limits how long this install location is in force.
    FakeInstall translocated("AppTranslocation/ABC");
    EXPECT_EQ(update_test::failure_of(download(offer("/i.dmg", signature))),
              "Halvane 现在是从下载文件夹或安装包里直接打开的。请先把它拖到「应用程序」文件夹，"
              "从那里打开后再更新。");
  }
  // This executable does not lie inside an application bundle, so there is nothing that could be
  // replaced.
  update::set_executable_for_tests(test_support::use_test_data_home() / "bin" / "halvane");
  EXPECT_EQ(update_test::failure_of(download(offer("/i.dmg", signature))),
            "找不到 Halvane 的位置，无法更新。请重新安装后再试。");
  // One check after all four failures: the server saw no request, although a good image was ready
  // to be served.
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_TRUE(nothing_written());
}

TEST_F(Download, RedirectsAreFollowedOverHttpsOnly) {
  const std::string signature = sign(update_test::trusted_comment(kInstaller, "1.0.0"));
  const update_test::SilentPort plain;
  server_.route("/i.dmg", http_reply(200, image_));
  server_.route("/moved.dmg", http_reply(302, "", "Location: " + server_.url("/i.dmg") + "\r\n"));
  server_.route("/downgrade.dmg", http_reply(302, "", "Location: " + plain.url("/i.dmg") + "\r\n"));

  // The refused redirect comes first. A successful download clears the older file and saves the
  // installer, after which nothing_written would no longer hold.
  EXPECT_EQ(update_test::failure_of(download(offer("/downgrade.dmg", signature))),
            "下载失败，请检查网络后重试。");
  EXPECT_FALSE(plain.connected()) << "the plain address was tried";
  EXPECT_TRUE(nothing_written());
  const auto moved = download(offer("/moved.dmg", signature));
  ASSERT_TRUE(moved.has_value()) << moved.error();
  EXPECT_EQ(read_file(*moved), image_);
}

TEST_F(Download, AServerThatIsNotThereIsANetworkFailure) {
  // Nothing is expected to listen on port 1, so the connection fails and the placeholder signature
  // "x" plays no part.
  const UpdateOffer nowhere{std::nullopt, "1.0.0",     "0.0.55", "https://127.0.0.1:1/i.dmg",
                            "x",          std::nullopt};
  EXPECT_EQ(update_test::failure_of(download(nowhere)), "下载失败，请检查网络后重试。");
}

}  // namespace
