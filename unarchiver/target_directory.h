// The directory a packet is unpacked into, held open: every name is made
// relative to it, one component at a time, without following a link, so
// that no member lands anywhere else whatever the directory holds.
#pragma once

#include <string>

namespace tavro::unarchiver {

// An open descriptor, closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor();
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

enum class CreateResult { Created, Exists, Failed };

class TargetDirectory {
 public:
  // The directory at `path` (followed as given: it is the caller's).
  explicit TargetDirectory(const std::string& path);
  explicit operator bool() const { return static_cast<bool>(root_); }

  // Makes the directories of `name` (a safe member name; a last "/" makes
  // the name itself a directory). False when one cannot be made or is a
  // link or a file.
  bool MakeDirectories(const std::string& name);
  // A new file for member `name`, mode `mode`, after its directories. An
  // existing file (or link) of that name is replaced when `replace`, left
  // alone (Exists) otherwise; a file is never opened through a link or a
  // second name of another file.
  CreateResult CreateFile(const std::string& name, unsigned mode, bool replace, Descriptor& file);
  // Removes the file of member `name`, as one that went wrong.
  void Remove(const std::string& name);

 private:
  // The directory holding `name`'s last component, made when missing, and
  // that component; an invalid descriptor when a part cannot be made.
  Descriptor Parent(const std::string& name, std::string& leaf);

  Descriptor root_;
};

}  // namespace tavro::unarchiver
