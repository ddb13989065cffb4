#include "unarchiver/target_directory.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <unistd.h>

namespace tavro::unarchiver {
namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The directory `component` below `parent`, made when missing.
Descriptor OpenOrMake(int parent, const std::string& component) {
  if (mkdirat(parent, component.c_str(), 0777) != 0 && errno != EEXIST) return Descriptor();
  return Descriptor(openat(parent, component.c_str(), kDirectoryFlags));
}

}  // namespace

Descriptor::~Descriptor() {
  if (fd_ >= 0) close(fd_);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

TargetDirectory::TargetDirectory(const std::string& path)
    : root_(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

Descriptor TargetDirectory::Parent(const std::string& name, std::string& leaf) {
  Descriptor current(dup(root_.Get()));
  std::size_t start = 0;
  for (std::size_t slash; (slash = name.find('/', start)) != std::string::npos; start = slash + 1) {
    const std::string component = name.substr(start, slash - start);
    if (component.empty() || component == ".") continue;
    current = OpenOrMake(current.Get(), component);
    if (!current) return current;
  }
  leaf = name.substr(start);
  return current;
}

bool TargetDirectory::MakeDirectories(const std::string& name) {
  std::string leaf;
  const Descriptor parent = Parent(name, leaf);
  if (!parent) return false;
  return leaf.empty() || leaf == "." || static_cast<bool>(OpenOrMake(parent.Get(), leaf));
}

CreateResult TargetDirectory::CreateFile(const std::string& name, unsigned mode, bool replace,
                                         Descriptor& file) {
  std::string leaf;
  const Descriptor parent = Parent(name, leaf);
  if (!parent || leaf.empty() || leaf == ".") return CreateResult::Failed;
  struct stat existing;
  if (fstatat(parent.Get(), leaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!replace) return CreateResult::Exists;
    // Unlinked, not truncated: writing into the old file would write
    // through a hard link into whatever else it is.
    if (S_ISDIR(existing.st_mode) || unlinkat(parent.Get(), leaf.c_str(), 0) != 0) {
      return CreateResult::Failed;
    }
  }
  file = Descriptor(openat(parent.Get(), leaf.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  return file ? CreateResult::Created : CreateResult::Failed;
}

void TargetDirectory::Remove(const std::string& name) {
  std::string leaf;
  const Descriptor parent = Parent(name, leaf);
  if (parent && !leaf.empty()) unlinkat(parent.Get(), leaf.c_str(), 0);
}

}  // namespace tavro::unarchiver
