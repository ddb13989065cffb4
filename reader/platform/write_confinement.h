// Keeping a child's writes beneath one directory, through the kernel's
// Landlock rules, so that a program run on outside input (an unarchiver)
// cannot create, change, rename or remove anything elsewhere, through links
// included. Reading, running programs and writing to /dev/null stay
// allowed. Not covered: changes of owner, mode and times, writes through
// descriptors the child was given, and on kernels before 5.19 the
// truncation of a file by its name. Kernels without Landlock (before 5.13,
// or with it turned off) confine nothing.
#pragma once

#include <string>

namespace tavro {

// A rule set ready for a child to take on; built before the fork, so that
// the child makes two system calls only.
class WriteConfinement {
 public:
  WriteConfinement() = default;
  // The rules for `directory`. Error() is set when the directory cannot be
  // opened or the kernel refuses the rules; a kernel that has no Landlock
  // gives an empty confinement with no error (Active() false).
  static WriteConfinement Beneath(const std::string& directory);
  ~WriteConfinement();
  WriteConfinement(WriteConfinement&& other) noexcept;
  WriteConfinement& operator=(WriteConfinement&& other) noexcept;
  WriteConfinement(const WriteConfinement&) = delete;
  WriteConfinement& operator=(const WriteConfinement&) = delete;

  bool Active() const { return ruleset_ >= 0; }
  int Error() const { return error_; }
  // In the child, before exec: confines the calling process and whatever it
  // starts for good. 0, or the errno why it could not. Async-signal-safe.
  int TakeOn() const;

 private:
  int ruleset_ = -1;
  int error_ = 0;
};

}  // namespace tavro
