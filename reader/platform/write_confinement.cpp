#include "reader/platform/write_confinement.h"

#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

namespace tavro {
namespace {

// Rights of later kernel versions than the headers may know.
constexpr std::uint64_t kRefer = std::uint64_t{1} << 13;     // version 2
constexpr std::uint64_t kTruncate = std::uint64_t{1} << 14;  // version 3

// Everything that changes the file system, as far as the kernel's version
// of the rules can tell it apart.
std::uint64_t WriteRights(long version) {
  std::uint64_t rights = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                         LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
                         LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                         LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO |
                         LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
  if (version >= 2) rights |= kRefer;
  if (version >= 3) rights |= kTruncate;
  return rights;
}

}  // namespace

WriteConfinement WriteConfinement::Beneath(const std::string& directory) {
  WriteConfinement confinement;
  const long version =
      syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (version < 1) return confinement;  // no Landlock here: nothing to take on
  landlock_ruleset_attr ruleset{};
  ruleset.handled_access_fs = WriteRights(version);
  const int fd = static_cast<int>(syscall(SYS_landlock_create_ruleset, &ruleset, sizeof ruleset, 0));
  if (fd < 0) {
    confinement.error_ = errno;
    return confinement;
  }
  landlock_path_beneath_attr beneath{};
  beneath.allowed_access = ruleset.handled_access_fs;
  beneath.parent_fd = open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (beneath.parent_fd < 0 ||
      syscall(SYS_landlock_add_rule, fd, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0) != 0) {
    confinement.error_ = errno;
    if (beneath.parent_fd >= 0) close(beneath.parent_fd);
    close(fd);
    return confinement;
  }
  close(beneath.parent_fd);
  // Programs send what they need not say to the null device, which takes
  // writes and keeps nothing.
  landlock_path_beneath_attr null{};
  null.allowed_access = LANDLOCK_ACCESS_FS_WRITE_FILE | (version >= 3 ? kTruncate : 0);
  null.parent_fd = open("/dev/null", O_PATH | O_CLOEXEC);
  if (null.parent_fd >= 0) {
    syscall(SYS_landlock_add_rule, fd, LANDLOCK_RULE_PATH_BENEATH, &null, 0);
    close(null.parent_fd);
  }
  confinement.ruleset_ = fd;
  return confinement;
}

WriteConfinement::~WriteConfinement() {
  if (ruleset_ >= 0) close(ruleset_);
}

WriteConfinement::WriteConfinement(WriteConfinement&& other) noexcept
    : ruleset_(other.ruleset_), error_(other.error_) {
  other.ruleset_ = -1;
}

WriteConfinement& WriteConfinement::operator=(WriteConfinement&& other) noexcept {
  if (this != &other) {
    if (ruleset_ >= 0) close(ruleset_);
    ruleset_ = other.ruleset_;
    error_ = other.error_;
    other.ruleset_ = -1;
  }
  return *this;
}

int WriteConfinement::TakeOn() const {
  if (ruleset_ < 0) return 0;
  // Required of a process without the privilege to confine itself otherwise;
  // it also keeps set-user-id programs from undoing the rules.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return errno;
  if (syscall(SYS_landlock_restrict_self, ruleset_, 0) != 0) return errno;
  return 0;
}

}  // namespace tavro
