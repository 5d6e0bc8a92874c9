/*
 * Runs the real file system layer against actual folders, lock files and access lists. Each
 * refusal test builds one flawed object and compares the exact text and category, so the object
 * must be sound in the other respects or a different check would answer first. Changing owners and
 * dropping to another user need root, so the suite expects to run as root. Owner rules that root
 * would mask are tested again in a child process with an unprivileged user.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/acl.h>
#include <unistd.h>

#include <functional>

#include "datadir/real_data_dir_fs.hpp"
#include "fs_fixture.hpp"
#include "platform/fs_checks.hpp"
#include "support/fixture_home.hpp"

namespace datadir {
namespace {

using platform::OsErrorCategory;
using testing::make_folder;
using testing::mode_of;
using testing::own;
using testing::write_file;
namespace fs = std::filesystem;

// An access list with a named-user entry; the mask keeps the mode bits at `acl`'s base entries.
void grant_named_user(const fs::path& path, const char* acl_text) {
  // Malformed text gives a null list, which is caught before it can be applied.
  acl_t acl = acl_from_text(acl_text);
  ASSERT_NE(acl, nullptr);
  ASSERT_EQ(acl_set_file(path.c_str(), ACL_TYPE_ACCESS, acl), 0) << "file system without ACLs?";
  acl_free(acl);
}

// The label names the case and also the file or folder created under the root; make receives that
// full path.
struct RefusalCase {
  const char* label;
  std::function<void(const fs::path&)> make;
  const char* text;
  OsErrorCategory category;
};

class RealFsTest : public ::testing::Test {
 protected:
  test_support::FixtureHome home_;
  RealDataDirFs fs_;
  fs::path root() const { return home_.path(); }
};

TEST_F(RealFsTest, CheckedDirRefusesUnsafeFolders) {
  const RefusalCase cases[] = {
      {"group_writable", [](auto& p) { make_folder(p, 0775); }, "group/other 可写 mode=775",
       OsErrorCategory::kPermissionDenied},
      {"other_writable", [](auto& p) { make_folder(p, 0702); }, "group/other 可写 mode=702",
       OsErrorCategory::kPermissionDenied},
      {"owner_lacks_read", [](auto& p) { make_folder(p, 0300); }, "属主缺 r-x mode=300",
       OsErrorCategory::kPermissionDenied},
      {"foreign_owner",
       [](auto& p) {
         make_folder(p, 0700);
         // Giving a folder to another user needs root.
         own(p, testing::kNobody);
       },
       "属主异常 uid=65534", OsErrorCategory::kPermissionDenied},
      {"plain_file", [](auto& p) { write_file(p, "x", 0700); }, "组件不是普通目录",
       OsErrorCategory::kOther},
      {"named_user_acl",
       [](auto& p) {
         make_folder(p, 0700);
         // With an access list present, the mode's group bits show the mask. Here that is r-x, so
         // the folder reads as 0750 and passes the mode check, leaving the named-user entry as the
         // reason for refusal.
         grant_named_user(p, "u::rwx,u:65534:r-x,g::---,m::r-x,o::---");
       },
       "存在 ALLOW ACE", OsErrorCategory::kPermissionDenied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    c.make(root() / c.label);
    auto checked = fs_.open_checked_dir(root(), c.label);
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error().text(), c.text);
    EXPECT_EQ(checked.error().category, c.category);
    // A refused folder must not be mistaken for a missing one, because a caller may create what is
    // missing.
    EXPECT_FALSE(checked.error().is_not_found());
  }
}

TEST_F(RealFsTest, CheckedDirPassesPrivateAndReadableFoldersAndReturnsTheJoinedPath) {
  make_folder(root() / "private", 0700);
  make_folder(root() / "shared_read", 0755);
  make_folder(root() / "owner_only_rx", 0500);
  // Reading by others is acceptable, since the mode check objects to group or other write bits.
  // The owner needs r-x but not w, so 0500 passes.
  for (const char* name : {"private", "shared_read", "owner_only_rx"}) {
    auto checked = fs_.open_checked_dir(root(), name);
    ASSERT_TRUE(checked.has_value()) << name << ": " << checked.error().text();
    EXPECT_EQ(*checked, root() / name);
  }
}

TEST_F(RealFsTest, CheckedDirGivesTheSystemErrorForLinksAndMissingFolders) {
  make_folder(root() / "good", 0700);
  // The target is a sound folder, so the error can come from nothing but the link.
  fs::create_directory_symlink(root() / "good", root() / "link");
  auto link = fs_.open_checked_dir(root(), "link");
  ASSERT_FALSE(link.has_value());
  EXPECT_EQ(link.error().code, ELOOP);
  // An empty refusal text separates a system error from a rule of this layer.
  EXPECT_TRUE(link.error().refusal.empty());

  auto missing = fs_.open_checked_dir(root(), "missing");
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(missing.error().is_not_found());
}

TEST_F(RealFsTest, CheckedDirRefusesAFolderOnAPseudoFileSystem) {
  auto checked = fs_.open_checked_dir("/", "proc");
  ASSERT_FALSE(checked.has_value());
  EXPECT_EQ(checked.error().text(), "不支持的文件系统:proc");
  EXPECT_EQ(checked.error().category, OsErrorCategory::kUnsupported);
}

TEST(VolumeRefusal, AcceptsLocalFileSystemsAndRefusesNetworkAndOthers) {
  struct Case {
    platform::VolumeFacts facts;
    const char* refusal;  // nullptr: accepted
  };
  // Locality is decided before the type, so ext4 on a volume that is not local is still refused.
  // Local types need to be known ones; an unknown type appears in the message under the name it
  // was given, even a number such as 0x1234.
  const Case cases[] = {
      {{true, "ext4"}, nullptr},
      {{true, "xfs"}, nullptr},
      {{true, "btrfs"}, nullptr},
      {{true, "tmpfs"}, nullptr},
      {{true, "overlay"}, nullptr},
      {{true, "exfat"}, "不支持的文件系统:exfat"},
      {{true, "0x1234"}, "不支持的文件系统:0x1234"},
      {{false, "nfs"}, "数据目录不在本地卷"},
      {{false, "fuse"}, "数据目录不在本地卷"},
      {{false, "ext4"}, "数据目录不在本地卷"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.facts.type_name);
    const auto refusal = platform::volume_refusal(c.facts);
    if (c.refusal == nullptr) {
      EXPECT_FALSE(refusal.has_value()) << refusal->text();
    } else {
      ASSERT_TRUE(refusal.has_value());
      EXPECT_EQ(refusal->text(), c.refusal);
    }
  }
}

TEST_F(RealFsTest, LockFileIsCreatedPrivateAndExistingContentIsKept) {
  auto created = fs_.open_checked_lock_file(root() / "coord.lock");
  ASSERT_TRUE(created.has_value()) << created.error().text();
  EXPECT_EQ(mode_of(root() / "coord.lock"), 0600u);

  // Opening must neither truncate nor rewrite the file, because the lock file also stores the
  // migration phase.
  write_file(root() / "kept.lock", "record", 0600);
  auto existing = fs_.open_checked_lock_file(root() / "kept.lock");
  ASSERT_TRUE(existing.has_value()) << existing.error().text();
  EXPECT_EQ(testing::read_file(root() / "kept.lock"), "record");
}

TEST_F(RealFsTest, LockFileRefusals) {
  const RefusalCase cases[] = {
      {"loose_mode", [](auto& p) { write_file(p, "", 0644); }, "锁权限异常 mode=644",
       OsErrorCategory::kPermissionDenied},
      {"hard_linked",
       [](auto& p) {
         write_file(p, "", 0600);
         // The second name raises the link count to 2, the number quoted in the expected text. The
         // file would then be reachable through another path as well.
         fs::create_hard_link(p, p.string() + ".second");
       },
       "锁硬链接数 2", OsErrorCategory::kPermissionDenied},
      {"foreign_owner",
       [](auto& p) {
         write_file(p, "", 0600);
         own(p, testing::kNobody);
       },
       "锁属主异常 uid=65534", OsErrorCategory::kPermissionDenied},
      {"fifo", [](auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "锁文件不是普通文件",
       OsErrorCategory::kOther},
      {"named_user_acl",
       [](auto& p) {
         write_file(p, "", 0600);
         // The empty mask makes the mode read as 0600, so the mode check passes. The named-user
         // entry is refused even though it grants nothing.
         grant_named_user(p, "u::rw-,u:65534:---,g::---,m::---,o::---");
       },
       "存在 ALLOW ACE", OsErrorCategory::kPermissionDenied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    c.make(root() / c.label);
    auto file = fs_.open_checked_lock_file(root() / c.label);
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error().text(), c.text);
    EXPECT_EQ(file.error().category, c.category);
  }
  // This case stays out of the table because it ends in a system error code instead of a refusal
  // text. The target has the right mode and owner, so the link alone is at fault.
  write_file(root() / "target", "", 0600);
  fs::create_symlink(root() / "target", root() / "linked.lock");
  auto linked = fs_.open_checked_lock_file(root() / "linked.lock");
  ASSERT_FALSE(linked.has_value());
  EXPECT_EQ(linked.error().code, ELOOP);
}

TEST_F(RealFsTest, MakeDirCreatesPrivateFoldersAndLeavesExistingOnesAlone) {
  ASSERT_TRUE(fs_.make_dir(root() / "fresh").has_value());
  EXPECT_EQ(mode_of(root() / "fresh"), 0700u);
  // An existing folder counts as success and keeps its mode, here 0755. Judging that mode is the
  // job of open_checked_dir.
  make_folder(root() / "existing", 0755);
  ASSERT_TRUE(fs_.make_dir(root() / "existing").has_value());
  EXPECT_EQ(mode_of(root() / "existing"), 0755u);
  // One level is created per call, so a missing parent is reported as not found.
  auto nested = fs_.make_dir(root() / "no" / "parents");
  ASSERT_FALSE(nested.has_value());
  EXPECT_TRUE(nested.error().is_not_found());
}

TEST_F(RealFsTest, FirstEntrySeesHiddenFilesAndReportsListingErrors) {
  make_folder(root() / "hidden", 0700);
  write_file(root() / "hidden" / ".only", "");
  make_folder(root() / "empty", 0700);

  const FirstEntry hidden = fs_.first_entry(root() / "hidden");
  EXPECT_EQ(hidden.kind, FirstEntry::Kind::kName);
  EXPECT_EQ(hidden.name, ".only");
  EXPECT_EQ(fs_.first_entry(root() / "empty").kind, FirstEntry::Kind::kEmpty);
  // A listing error is kept apart from an empty folder. If the two were merged, a folder that
  // could not be read might be treated as free to replace.
  const FirstEntry missing = fs_.first_entry(root() / "missing");
  EXPECT_EQ(missing.kind, FirstEntry::Kind::kListingError);
  EXPECT_TRUE(missing.error.is_not_found());
}

TEST_F(RealFsTest, LockExcludesASecondOpenFileUntilUnlocked) {
  // Both handles belong to one process and still exclude each other, as flock does between
  // separate opens. POSIX record locks would let the second attempt through, since they belong to
  // the process.
  auto first = fs_.open_checked_lock_file(root() / "coord.lock");
  auto second = fs_.open_checked_lock_file(root() / "coord.lock");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(fs_.try_lock(*first), LockAttempt::kLocked);
  EXPECT_EQ(fs_.try_lock(*second), LockAttempt::kWouldBlock);
  ASSERT_TRUE(fs_.unlock(*first).has_value());
  EXPECT_EQ(fs_.try_lock(*second), LockAttempt::kLocked);
}

TEST_F(RealFsTest, PathNamesFileOnlyWhileThePathStillNamesIt) {
  auto file = fs_.open_checked_lock_file(root() / "coord.lock");
  ASSERT_TRUE(file.has_value());
  EXPECT_TRUE(fs_.path_names_file(*file, root() / "coord.lock"));
  write_file(root() / "other", "", 0600);
  // The rename puts a different file at the path while the open handle keeps the old one. A lock
  // on that handle would no longer exclude anyone who opens the path anew, which is why the match
  // has to be tested.
  fs::rename(root() / "other", root() / "coord.lock");
  EXPECT_FALSE(fs_.path_names_file(*file, root() / "coord.lock"));
  // A path that names nothing counts as no match, not as an error.
  EXPECT_FALSE(fs_.path_names_file(*file, root() / "gone"));
}

// Running as root hides these: root passes every permission bit.
TEST_F(RealFsTest, AsAnotherUserRootOwnedFoldersPassAndForeignLockFilesAreRefused) {
  // The home must be passable for the other user, or the checks below would fail on reaching it.
  make_folder(root(), 0755);
  make_folder(root() / "by_root", 0755);
  write_file(root() / "root.lock", "", 0666);  // openable, so the owner check is reached
  const int status = testing::run_as_nobody([&] {
    // The child builds its own instance, and this local name hides the namespace alias fs inside
    // the lambda.
    RealDataDirFs fs;
    // A folder owned by root is accepted for another user, while a lock file owned by root is
    // refused just below.
    if (!fs.open_checked_dir(root(), "by_root")) return 1;
    auto lock = fs.open_checked_lock_file(root() / "root.lock");
    if (lock || lock.error().text() != "锁属主异常 uid=0") return 2;
    // Mode 0755 gives the other user no write access, so creating a subfolder must return the
    // system's EACCES.
    auto made = fs.make_dir(root() / "by_root" / "sub");
    if (made || made.error().code != EACCES) return 3;
    return 0;
  });
  // Values 1 to 3 name the failed step, and 120 means that dropping privileges did not work.
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace datadir
