#include "reader/platform/directory_tree.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace tavro {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct Entry {
  std::string name;
  struct stat info;
};

// One directory of the walk: its entries as listed, how far the walk has
// come through them, and who it is, to know it again on the way back up.
struct Level {
  std::vector<Entry> entries;
  std::size_t next = 0;
  dev_t device = 0;
  ino_t inode = 0;
};

// The entries of the directory `fd` stands for; `keep` says for each whether
// the listing goes on.
template <class Keep>
bool ListDirectory(int fd, Level& level, Keep keep) {
  struct stat self;
  if (fstat(fd, &self) != 0) return false;
  level.device = self.st_dev;
  level.inode = self.st_ino;
  const int listing = openat(fd, ".", kDirectoryFlags);
  if (listing < 0) return false;
  DirHandle dir(fdopendir(listing));
  if (!dir) {
    close(listing);
    return false;
  }
  while (dirent* entry = readdir(dir.get())) {
    Entry e{entry->d_name, {}};
    if (e.name == "." || e.name == "..") continue;
    if (fstatat(fd, entry->d_name, &e.info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    level.entries.push_back(std::move(e));
    if (!keep(level.entries.back())) return true;
  }
  return true;
}

// Walks the tree below the directory `rootFd` (which it closes), holding
// one directory open at a time and never a path, so that depth costs
// neither descriptors nor path length: visit(dirFd, entry) for every entry,
// a directory's before those inside it (false ends the walk), and
// leave(parentFd, name) once a directory has been walked. A directory is
// entered without following links, and left through "..", which must lead
// back to the directory it was entered from.
template <class Visit, class Leave>
void WalkTree(int rootFd, Visit visit, Leave leave) {
  int fd = rootFd;
  bool going = true;
  std::vector<Level> levels(1);
  if (!ListDirectory(fd, levels.back(), [&](const Entry& e) { return going = visit(fd, e); })) {
    levels.clear();
  }
  while (going && !levels.empty()) {
    Level& level = levels.back();
    if (level.next < level.entries.size()) {
      const Entry& entry = level.entries[level.next++];
      if (!S_ISDIR(entry.info.st_mode)) continue;
      const int child = openat(fd, entry.name.c_str(), kDirectoryFlags);
      if (child < 0) continue;
      Level inner;
      if (!ListDirectory(child, inner, [&](const Entry& e) { return going = visit(child, e); })) {
        close(child);
        continue;
      }
      close(fd);
      fd = child;
      levels.push_back(std::move(inner));
      continue;
    }
    levels.pop_back();
    if (levels.empty()) break;
    const int parent = openat(fd, "..", kDirectoryFlags);
    struct stat info;
    const Level& outer = levels.back();
    if (parent < 0 || fstat(parent, &info) != 0 || info.st_dev != outer.device ||
        info.st_ino != outer.inode) {
      if (parent >= 0) close(parent);
      break;  // moved away meanwhile: stop rather than walk elsewhere
    }
    close(fd);
    fd = parent;
    leave(fd, outer.entries[outer.next - 1].name);
  }
  close(fd);
}

// How deep MoveTreeInto merges directories into their namesakes.
constexpr int kMaxMergeDepth = 32;

bool MoveEntries(int fromFd, int toFd, int depth) {
  Level level;
  if (!ListDirectory(fromFd, level, [](const Entry&) { return true; })) return false;
  for (const Entry& entry : level.entries) {
    if (S_ISLNK(entry.info.st_mode)) continue;
    const char* name = entry.name.c_str();
    struct stat there;
    if (S_ISDIR(entry.info.st_mode) && fstatat(toFd, name, &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(there.st_mode)) {
      if (depth >= kMaxMergeDepth) return false;
      const int from = openat(fromFd, name, kDirectoryFlags);
      const int to = openat(toFd, name, kDirectoryFlags);
      const bool moved = from >= 0 && to >= 0 && MoveEntries(from, to, depth + 1);
      if (from >= 0) close(from);
      if (to >= 0) close(to);
      if (!moved) return false;
      continue;
    }
    if (renameat(fromFd, name, toFd, name) != 0) return false;
  }
  return true;
}

}  // namespace

bool MoveTreeInto(const std::string& from, const std::string& to) {
  const int fromFd = open(from.c_str(), kDirectoryFlags);
  if (fromFd < 0) return false;
  const int toFd = open(to.c_str(), kDirectoryFlags);
  const bool moved = toFd >= 0 && MoveEntries(fromFd, toFd, 0);
  if (toFd >= 0) close(toFd);
  close(fromFd);
  return moved;
}

TreeUsage MeasureTree(const std::string& directory, std::uint64_t maxEntries,
                      std::uint64_t maxBytes) {
  TreeUsage usage;
  const int root = open(directory.c_str(), kDirectoryFlags);
  if (root < 0) return usage;
  WalkTree(
      root,
      [&](int, const Entry& e) {
        ++usage.entries;
        if (S_ISREG(e.info.st_mode)) usage.bytes += static_cast<std::uint64_t>(e.info.st_size);
        return usage.entries <= maxEntries && usage.bytes <= maxBytes;
      },
      [](int, const std::string&) {});
  return usage;
}

bool RemoveTree(const std::string& directory) {
  const int root = open(directory.c_str(), kDirectoryFlags);
  if (root < 0) return rmdir(directory.c_str()) == 0 || errno == ENOENT;
  WalkTree(
      root,
      [](int dirFd, const Entry& e) {
        // A directory unpacked without write or search permission could
        // not be emptied otherwise.
        if (S_ISDIR(e.info.st_mode)) {
          fchmodat(dirFd, e.name.c_str(), S_IRWXU, 0);
        } else {
          unlinkat(dirFd, e.name.c_str(), 0);
        }
        return true;
      },
      [](int parentFd, const std::string& name) {
        unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
      });
  return rmdir(directory.c_str()) == 0;
}

void RestrictTreeToOwner(const std::string& directory) {
  const int root = open(directory.c_str(), kDirectoryFlags);
  if (root < 0) return;
  WalkTree(
      root,
      [](int dirFd, const Entry& e) {
        // Links are left alone: fchmodat would follow them.
        if (S_ISDIR(e.info.st_mode)) {
          fchmodat(dirFd, e.name.c_str(), S_IRWXU, 0);
        } else if (S_ISREG(e.info.st_mode)) {
          fchmodat(dirFd, e.name.c_str(), S_IRUSR | S_IWUSR, 0);
        }
        return true;
      },
      [](int, const std::string&) {});
}

std::optional<std::uint64_t> FreeSpace(const std::string& path) {
  struct statvfs info;
  if (statvfs(path.empty() ? "." : path.c_str(), &info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace tavro
