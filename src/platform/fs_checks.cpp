/*
 * Checks an open descriptor before its file or folder is used for data, and flushes written files.
 * The access-list check reads the list, validates it and walks its entries until one is refused or
 * the list ends. The volume check first gathers locality and type name, then judges them
 * separately, so the verdict can be had for given facts without a real volume. The two platforms
 * supply their own list walker, reader and table of accepted types. Failed system calls come back
 * as errno errors, and policy decisions as refusals with a text.
 */
#include "platform/fs_checks.hpp"

#include <fcntl.h>
#include <sys/acl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <string_view>

#ifdef __APPLE__
#include <sys/mount.h>
#include <sys/param.h>

#include <cstring>

#include "base/utf8_lossy.hpp"
#else
#include <acl/libacl.h>
#include <sys/vfs.h>
#endif

namespace platform {
namespace {

OsError acl_refusal(std::string text) {
  return OsError::refused(OsErrorCategory::kPermissionDenied, std::move(text));
}

// Owns the list returned by the system and frees it on every way out of the check. Copying is
// disabled because two owners would free it twice.
class AclHandle {
 public:
  explicit AclHandle(acl_t acl) : acl_(acl) {}
  ~AclHandle() {
    if (acl_ != nullptr) acl_free(acl_);
  }
  AclHandle(const AclHandle&) = delete;
  AclHandle& operator=(const AclHandle&) = delete;
  acl_t get() const { return acl_; }

 private:
  acl_t acl_;
};

#ifdef __APPLE__

constexpr std::array<std::string_view, 2> kAcceptedFileSystems = {"apfs", "hfs"};

// Here 0 means an entry was delivered, unlike on Linux, where 0 marks the end. Only deny entries
// let the walk go on, since they can take rights away but not add them.
std::expected<void, OsError> walk_acl(acl_t acl) {
  for (int which = ACL_FIRST_ENTRY;; which = ACL_NEXT_ENTRY) {
    acl_entry_t entry = nullptr;
    const int result = acl_get_entry(acl, which, &entry);
    if (result == -1) return {};  // the end of the list, also of an empty one
    if (result != 0 || entry == nullptr) return std::unexpected(acl_refusal("ACL 迭代异常"));
    acl_tag_t tag;
    if (acl_get_tag_type(entry, &tag) != 0) return std::unexpected(acl_refusal("ACL tag 不可读"));
    if (tag == ACL_EXTENDED_ALLOW) return std::unexpected(acl_refusal("存在 ALLOW ACE"));
    if (tag != ACL_EXTENDED_DENY) return std::unexpected(acl_refusal("未知 ACL tag"));
  }
}

acl_t read_acl(int fd) { return acl_get_fd_np(fd, ACL_TYPE_EXTENDED); }

// These errors mean that the file has no extended list, which counts as passing.
bool acl_absent(int error) { return error == ENOENT || error == ENOATTR; }

#else

// Being known and local is not enough: "exfat" and "ntfs" are in the table below, but their names
// are missing here, so volume_refusal turns them down.
constexpr std::array<std::string_view, 7> kAcceptedFileSystems = {
    "ext4", "xfs", "btrfs", "tmpfs", "overlay", "f2fs", "zfs"};

struct KnownFileSystem {
  long magic;
  std::string_view name;
  bool local;
};

// Network and FUSE volumes count as not local: what they hold can change behind our checks.
constexpr std::array<KnownFileSystem, 20> kKnownFileSystems = {{
    {0xEF53, "ext4", true},      {0x58465342, "xfs", true},     {0x9123683E, "btrfs", true},
    {0x01021994, "tmpfs", true}, {0x794C7630, "overlay", true}, {0xF2F52010, "f2fs", true},
    {0x2FC12FC1, "zfs", true},   {0x2011BAB0, "exfat", true},   {0x4D44, "vfat", true},
    {0x5346544E, "ntfs", true},  {0x9FA0, "proc", true},        {0x62656572, "sysfs", true},
    {0x6969, "nfs", false},      {0xFF534D42, "cifs", false},   {0xFE534D42, "smb2", false},
    {0x517B, "smb", false},      {0x65735546, "fuse", false},   {0x01021997, "9p", false},
    {0x00C36400, "ceph", false}, {0x5346414F, "afs", false},
}};

// An unknown number is reported as local under its hexadecimal form. That name matches no accepted
// type, so the volume is still refused, and the message shows the number.
VolumeFacts facts_of_magic(long magic) {
  for (const auto& known : kKnownFileSystems) {
    if (known.magic == magic) return {known.local, std::string(known.name)};
  }
  // Room for "0x", the 16 digits of a 64-bit value and the closing zero, 19 characters in all.
  char name[24];
  std::snprintf(name, sizeof name, "%#lx", static_cast<unsigned long>(magic));
  return {true, name};
}

std::expected<void, OsError> walk_acl(acl_t acl) {
  for (int which = ACL_FIRST_ENTRY;; which = ACL_NEXT_ENTRY) {
    acl_entry_t entry = nullptr;
    const int result = acl_get_entry(acl, which, &entry);
    if (result == 0) return {};  // the end of the list
    if (result != 1 || entry == nullptr) return std::unexpected(acl_refusal("ACL 迭代异常"));
    acl_tag_t tag;
    if (acl_get_tag_type(entry, &tag) != 0) return std::unexpected(acl_refusal("ACL tag 不可读"));
    switch (tag) {
      case ACL_USER_OBJ:
      case ACL_GROUP_OBJ:
      case ACL_OTHER:
        // Inside the switch this continues the for loop, which moves on to the next entry.
        continue;  // the mode bits themselves
      case ACL_USER:
      case ACL_GROUP:
      case ACL_MASK:
        // A mask entry accompanies named users or groups, so a list with one goes beyond the plain
        // mode bits.
        return std::unexpected(acl_refusal("存在 ALLOW ACE"));
      default:
        return std::unexpected(acl_refusal("未知 ACL tag"));
    }
  }
}

acl_t read_acl(int fd) { return acl_get_fd(fd); }

// A file system without access lists carries none.
bool acl_absent(int error) { return error == ENOENT || error == ENODATA || error == ENOTSUP; }

#endif

}  // namespace

std::expected<void, OsError> check_no_allow_acl(int fd) {
  const AclHandle acl(read_acl(fd));
  if (acl.get() == nullptr) {
    // Saved at once, because a later library call could overwrite errno.
    const int error = errno;
    if (acl_absent(error)) return {};
    return std::unexpected(OsError::from_errno(error));
  }
  if (acl_valid(acl.get()) != 0) return std::unexpected(acl_refusal("扩展 ACL 无效"));
  return walk_acl(acl.get());
}

// Locality is judged first, so an "nfs" volume gets the message about not being local rather than
// the one about its type.
std::optional<OsError> volume_refusal(const VolumeFacts& facts) {
  if (!facts.local) {
    return OsError::refused(OsErrorCategory::kUnsupported, "数据目录不在本地卷");
  }
  for (const auto name : kAcceptedFileSystems) {
    if (facts.type_name == name) return std::nullopt;
  }
  return OsError::refused(OsErrorCategory::kUnsupported, "不支持的文件系统:" + facts.type_name);
}

std::expected<VolumeFacts, OsError> volume_facts(int fd) {
  struct statfs info {};
  if (::fstatfs(fd, &info) != 0) return std::unexpected(OsError::from_errno(errno));
#ifdef __APPLE__
  // The field has a fixed size, so the search for its end is bounded by that size.
  const std::string_view name(info.f_fstypename, ::strnlen(info.f_fstypename, MFSTYPENAMELEN));
  return VolumeFacts{(info.f_flags & MNT_LOCAL) != 0, text::utf8_lossy(name)};
#else
  return facts_of_magic(static_cast<long>(info.f_type));
#endif
}

std::expected<void, OsError> check_local_volume(int fd) {
  auto facts = volume_facts(fd);
  if (!facts) return std::unexpected(facts.error());
  if (auto refusal = volume_refusal(*facts)) return std::unexpected(std::move(*refusal));
  return {};
}

std::expected<void, OsError> full_sync(int fd) {
#ifdef __APPLE__
  // On macOS plain fsync may leave data in the drive's own cache; this command asks the drive to
  // write it out too.
  const int result = ::fcntl(fd, F_FULLFSYNC);
#else
  const int result = ::fsync(fd);
#endif
  if (result != 0) return std::unexpected(OsError::from_errno(errno));
  return {};
}

}  // namespace platform
