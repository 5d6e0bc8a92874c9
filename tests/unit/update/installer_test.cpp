/*
 * Checks the steps that decide whether a downloaded installer is accepted: its file name, the
 * fields of the trusted comment, the minisign parsers and the signature check itself. The
 * signature tests write a small file named like an installer, sign it with the fixture key, and
 * hand the bytes, the signature and the version to verify_update_signature. Refusals come back as
 * user-facing text and are compared whole.
 */
#include "update/installer.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/data_home.hpp"
#include "update/minisign.hpp"
#include "update/trust_anchors.hpp"
#include "update_fixture.hpp"

namespace {

TEST(InstallerFileName, OnlyPlainVersionsNameAFile) {
  const std::string invalid = "更新信息有误。请稍后重试，或到官网下载最新安装包。";
  struct Case {
    std::string version;
    std::string expected;
  };
  // The version becomes part of a file name, so path separators, spaces, plus signs and non-ASCII
  // text are turned down. Length counts too: 64 nines pass, while 65 or an empty version do not.
  const std::vector<Case> cases = {
      {"1.2.3-beta", "Halvane-1.2.3-beta-arm64.dmg"},
      {std::string(64, '9'), "Halvane-" + std::string(64, '9') + "-arm64.dmg"},
      {"1.2.3+build", invalid},
      {"1.2 3", invalid},
      {"", invalid},
      {std::string(65, '9'), invalid},
      {"../1.0", invalid},
      {"1.0/x", invalid},
      {"版本1", invalid},
  };
  for (const auto& c : cases) {
    const auto name = update::installer_file_name(c.version);
    // One string covers both outcomes: the name, or the failure text when there is none. The next
    // check is still needed, since a failure text returned as a name would pass this one.
    EXPECT_EQ(name.value_or(update_test::failure_of(name)), c.expected) << c.version;
    EXPECT_EQ(name.has_value(), c.expected != invalid) << c.version;
  }
}

TEST(TrustedComment, AFieldCountsOnlyAtTheStartOfATabSeparatedField) {
  struct Case {
    std::string comment;
    std::optional<std::string> file;
  };
  // Only tabs separate fields, so "timestamp:1 file:..." is one field that starts with timestamp
  // and has no file. Spaces around a value are trimmed, and of two file fields the first wins,
  // here a.dmg.
  const std::vector<Case> cases = {
      {"timestamp:1\tfile:Halvane-1.0.0-arm64.dmg\tversion:v1.0.0", "Halvane-1.0.0-arm64.dmg"},
      {"file: Halvane-1.0.0-arm64.dmg \tversion:1", "Halvane-1.0.0-arm64.dmg"},
      {"timestamp:1 file:Halvane-1.0.0-arm64.dmg", std::nullopt},
      {"file:a.dmg\tfile:b.dmg", "a.dmg"},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto field = update::trusted_comment_field(c.comment, "file:");
    EXPECT_EQ(field ? std::optional<std::string>(*field) : std::nullopt, c.file) << c.comment;
  }
}

TEST(Minisign, ParsersTakeOnlyTheExactShapes) {
  const std::string key_line = "RWSKNlskvqJm0Apk5DCwvP6Jofp01Jz10Nir5zl2VGjshYQtxkSMoj8m";
  EXPECT_TRUE(update::minisign::parse_public_key("untrusted comment: k\n" + key_line + "\n"));
  EXPECT_TRUE(update::minisign::parse_public_key("untrusted comment: k\r\n" + key_line));
  // Each breaks one part of the shape: no comment line, an extra line, a short key, a leading
  // space, nothing at all. Dropping four base64 characters removes three whole bytes, so the short
  // key still decodes, but to 39 bytes instead of 42.
  for (const std::string& bad : {key_line, "untrusted comment: k\n" + key_line + "\nextra",
                                 "untrusted comment: k\n" + key_line.substr(4),
                                 "untrusted comment: k\n " + key_line, std::string()}) {
    EXPECT_FALSE(update::minisign::parse_public_key(bad)) << bad;
  }
  EXPECT_FALSE(
      update::minisign::parse_signature("untrusted comment: s\nRUQ=\ntrusted comment: "
                                        "x\nAAAA\n"));
  // A trailing newline is refused rather than skipped, so callers must strip line ends before
  // decoding.
  EXPECT_FALSE(update::minisign::decode_base64("QUJD\n"));
  EXPECT_EQ(update::minisign::decode_base64("QUJD").value_or(""), "ABC");
}

// The key that test programs trust is the one whose secret key signs their fixtures.
TEST(Minisign, TheTestProgramsTrustTheFixtureKey) {
  std::ifstream in(std::string(HALVANE_SOURCE_DIR) + "/tests/fixtures/update/signing.pub");
  std::stringstream file;
  file << in.rdbuf();
  // The trusted key is the whole .pub file in base64, so decoding gives back its comment line and
  // line ends as well as the key.
  EXPECT_EQ(update::minisign::decode_base64(update::trust_anchors().update_public_key), file.str());
}

// A build without a configured release key trusts no installer, however well signed.
TEST(UpdateSignature, WithoutAKeyEveryInstallerIsRefused) {
  const std::filesystem::path installer =
      test_support::use_test_data_home() / "Halvane-1.0.0-arm64.dmg";
  const std::string data = "installer bytes";
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // file is signed.
  std::ofstream(installer, std::ios::binary) << data;
  const std::string signature = update_test::minisign_signature(
      installer, update_test::trusted_comment(installer.filename().string(), "1.0.0"));

  const auto trusted = update::verify_update_signature(data, signature, "1.0.0");
  EXPECT_TRUE(trusted.has_value()) << update_test::failure_of(trusted);
  // The data, signature and version are those accepted just above, so only the key passed first
  // can cause the refusal.
  EXPECT_EQ(update_test::failure_of(update::verify_update_signature("", data, signature, "1.0.0")),
            "安装包没有通过安全校验，已取消更新。请稍后重试，或到官网下载最新安装包。");
}

// The trusted comment names the file and the version; the global signature is what stops it
// being edited to pass another installer off as this one.
TEST(UpdateSignature, ATrustedCommentEditedAfterSigningIsRefused) {
  const std::filesystem::path installer =
      test_support::use_test_data_home() / "Halvane-1.0.0-arm64.dmg";
  const std::string data = "installer bytes";
  std::ofstream(installer, std::ios::binary) << data;
  const std::string signed_comment =
      update_test::trusted_comment(installer.filename().string(), "1.0.0");
  const std::string signature = update_test::minisign_signature(installer, signed_comment);
  // The signature is a complete minisign file wrapped in base64, so the comment can be edited only
  // after decoding.
  const std::string file = update::minisign::decode_base64(signature).value();
  // Without a match, replace() in edited would be given npos and throw.
  ASSERT_NE(file.find(signed_comment), std::string::npos);
  const auto edited = [&](const std::string& comment) {
    std::string changed = file;
    changed.replace(changed.find(signed_comment), signed_comment.size(), comment);
    return update_test::base64(changed);
  };
  struct Case {
    std::string comment;
    std::string version;
  };
  // Each comment agrees with the version asked for, so comparing names and versions would not
  // catch it. The third even keeps the signed file name and version.
  const std::vector<Case> cases = {
      {update_test::trusted_comment("Halvane-1.0.1-arm64.dmg", "1.0.1"), "1.0.1"},
      {update_test::trusted_comment("Halvane-2.0.0-arm64.dmg", "v2.0.0"), "2.0.0"},
      {"timestamp:2\tfile:Halvane-1.0.0-arm64.dmg\tversion:1.0.0", "1.0.0"},
  };
  // Replacing the comment with itself must still verify. This shows that decoding and encoding
  // again do no harm, so the refusals below come from the edits.
  ASSERT_TRUE(update::verify_update_signature(data, edited(signed_comment), "1.0.0").has_value());
  for (const auto& c : cases) {
    EXPECT_EQ(update_test::failure_of(
                  update::verify_update_signature(data, edited(c.comment), c.version)),
              "安装包没有通过安全校验，已取消更新。请稍后重试，或到官网下载最新安装包。")
        << c.comment;
  }
}
}  // namespace
