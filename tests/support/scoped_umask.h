// Sets the process's file creation mask for the length of a scope, and the
// mode bits of a path as a test compares them.
#pragma once

#include <sys/stat.h>

#include <string>

namespace tavro::testsupport {

class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(umask(mask)) {}
  ~ScopedUmask() { umask(old_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t old_;
};

// The permission bits of `path` (not following a link); -1 when it is missing.
inline int ModeOf(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return -1;
  return static_cast<int>(info.st_mode & 07777);
}

}  // namespace tavro::testsupport
