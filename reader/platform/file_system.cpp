#include "reader/platform/file_system.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <strings.h>
#include <unistd.h>

#include "reader/platform/fault_injection.h"

namespace tavro {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

void SplitPath(const std::string& path, std::string& directory, std::string& name) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) {
    directory = ".";
    name = path;
  } else {
    directory = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

// lstat of the entry `path` names ignoring case. The name as given is the
// usual case: it is tried before anything resolves it again.
bool StatResolved(const std::string& path, struct stat& info) {
  return lstat(path.c_str(), &info) == 0 || lstat(ResolveName(path).c_str(), &info) == 0;
}

bool IsKind(const std::string& path, mode_t kind) {
  struct stat info;
  return StatResolved(path, info) && (info.st_mode & S_IFMT) == kind;
}

bool WildcardFrom(const char* name, const char* pattern) {
  // Iterative match with one backtrack point for the last "*".
  const char* starPattern = nullptr;
  const char* starName = nullptr;
  while (*name) {
    if (*pattern == '*') {
      starPattern = ++pattern;
      starName = name;
    } else if (*pattern == '?' || std::tolower(static_cast<unsigned char>(*pattern)) ==
                                      std::tolower(static_cast<unsigned char>(*name))) {
      ++pattern;
      ++name;
    } else if (starPattern) {
      pattern = starPattern;
      name = ++starName;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

bool Rename(const std::string& from, const std::string& to) {
  if (const int error = InjectedFault(SystemCall::Rename)) {
    errno = error;
    return false;
  }
  return rename(from.c_str(), to.c_str()) == 0;
}

// The bytes of a write of `length` at `offset` (nullopt: where the
// descriptor writes) that may go down: all of them unless an injected fault
// allows fewer, errno then telling why.
std::size_t WritableBytes(int fd, std::optional<std::uint64_t> offset, std::size_t length) {
  bool first = false;  // the Nth call itself
  const int error = InjectedFault(SystemCall::Write, &first);
  if (error == 0) return length;
  errno = error;
  struct stat info;
  if (error != ENOSPC || fstat(fd, &info) != 0) return 0;
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (!offset) {
    const off_t position = lseek(fd, 0, SEEK_CUR);
    offset = (fcntl(fd, F_GETFL) & O_APPEND) || position < 0 ? size
                                                             : static_cast<std::uint64_t>(position);
  }
  // A full disk still overwrites what the file has; only growth is refused.
  const std::size_t kept =
      *offset < size ? static_cast<std::size_t>(std::min<std::uint64_t>(length, size - *offset))
                     : 0;
  return kept + (first ? (length - kept) / 2 : 0);
}

// A whole new file, synced; false, with nothing left of it, on failure.
bool WriteSyncedFile(const std::string& path, const std::function<bool(File&)>& fill) {
  unlink(path.c_str());
  File out = File::Open(path, OpenMode::Create);
  if (out && fill(out) && out.Sync()) return true;
  const ErrnoKept kept;
  out.Close();
  unlink(path.c_str());
  return false;
}

}  // namespace

std::string JoinPath(const std::string& directory, const std::string& fileName) {
  // An empty directory is the current one, never the root.
  if (directory.empty()) return fileName;
  if (directory.back() == '/') return directory + fileName;
  return directory + "/" + fileName;
}

std::string ResolveName(const std::string& path) {
  struct stat info;
  if (path.empty() || lstat(path.c_str(), &info) == 0) return path;
  return FindNames({path}).front().value_or(path);
}

std::vector<std::optional<std::string>> FindNames(const std::vector<std::string>& paths) {
  std::vector<std::optional<std::string>> found(paths.size());
  struct Missing {
    std::size_t slot;
    std::string directory, name;
    bool listed = false;
  };
  std::vector<Missing> missing;
  for (std::size_t slot = 0; slot < paths.size(); ++slot) {
    const std::string& path = paths[slot];
    struct stat info;
    if (path.empty()) continue;
    if (lstat(path.c_str(), &info) == 0) {
      found[slot] = path;
      continue;
    }
    Missing m{slot, {}, {}};
    SplitPath(path, m.directory, m.name);
    if (!m.name.empty()) missing.push_back(std::move(m));
  }
  for (Missing& first : missing) {
    if (first.listed) continue;
    // One listing answers every missing name of this directory.
    std::vector<const Missing*> group;
    for (Missing& m : missing) {
      if (!m.listed && m.directory == first.directory) {
        m.listed = true;
        group.push_back(&m);
      }
    }
    DirHandle dir(opendir(first.directory.c_str()));
    if (!dir) continue;
    std::size_t left = group.size();
    while (left > 0) {
      const dirent* entry = readdir(dir.get());
      if (!entry) break;
      for (const Missing* m : group) {
        if (found[m->slot] || strcasecmp(entry->d_name, m->name.c_str()) != 0) continue;
        const std::string& path = paths[m->slot];
        found[m->slot] = m->directory == "." && path.find('/') == std::string::npos
                             ? std::string(entry->d_name)
                             : path.substr(0, path.size() - m->name.size()) + entry->d_name;
        --left;
      }
    }
  }
  return found;
}

bool FileExists(const std::string& path) { return IsKind(path, S_IFREG); }

bool DirectoryExists(const std::string& path) {
  struct stat info;
  return stat(ResolveName(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::uint64_t> FileSize(const std::string& path) {
  struct stat info;
  if (!StatResolved(path, info) || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

std::optional<FileVersion> FileVersionOf(const std::string& path) {
  struct stat info;
  if (!StatResolved(path, info) || !S_ISREG(info.st_mode)) return std::nullopt;
  return FileVersion{
      static_cast<std::uint64_t>(info.st_size),
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
      static_cast<std::uint64_t>(info.st_ino)};
}

std::string DescribeFileError(const FileError& failure) {
  return failure.path + ": " + std::strerror(failure.error);
}

bool DeleteFile(const std::string& path) {
  const std::string resolved = ResolveName(path);
  struct stat info;
  if (lstat(resolved.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  return unlink(resolved.c_str()) == 0;
}

bool CreateDirectory(const std::string& path) {
  if (mkdir(path.c_str(), S_IRWXU) == 0) return true;
  return errno == EEXIST && DirectoryExists(path);
}

bool RemoveDirectory(const std::string& path) { return rmdir(ResolveName(path).c_str()) == 0; }

bool MoveFile(const std::string& from, const std::string& to) {
  const std::string source = ResolveName(from), target = ResolveName(to);
  // Another case of the file's own name resolves to the file itself: the
  // rename is to the spelling asked for.
  return Rename(source, target == source ? to : target);
}

void SyncDirectoryOf(const std::string& path) {
  std::string directory, name;
  SplitPath(path, directory, name);
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

bool MatchesWildcard(const std::string& name, const std::string& pattern) {
  // DOS: "name." stands for a name without an extension.
  if (!pattern.empty() && pattern.back() == '.' && pattern != "." && pattern != "..") {
    if (name.find('.') != std::string::npos) return false;
    return WildcardFrom(name.c_str(), pattern.substr(0, pattern.size() - 1).c_str());
  }
  // DOS: "*.*" matches every name, with or without an extension.
  if (pattern == "*.*") return true;
  return WildcardFrom(name.c_str(), pattern.c_str());
}

std::vector<std::string> FindEntries(const std::string& directory, const std::string& pattern,
                                     FindKind kind) {
  std::vector<std::string> names;
  const std::string base = directory.empty() ? std::string(".") : ResolveName(directory);
  DirHandle dir(opendir(base.c_str()));
  if (!dir) return names;
  while (dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!MatchesWildcard(name, pattern)) continue;
    struct stat info;
    if (fstatat(dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const bool wanted = kind == FindKind::Files ? S_ISREG(info.st_mode) : S_ISDIR(info.st_mode);
    if (wanted) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// Whether a link at `depth` directories below a tree's top, holding
// `destination`, leads out of the tree, judged by its text.
bool LeadsOutside(const std::string& destination, int depth) {
  if (destination.empty() || destination[0] == '/') return true;
  for (std::size_t start = 0; start <= destination.size();) {
    std::size_t end = destination.find('/', start);
    if (end == std::string::npos) end = destination.size();
    const std::string part = destination.substr(start, end - start);
    if (part == "..") {
      if (--depth < 0) return true;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    start = end + 1;
  }
  return false;
}

void RemoveLinksBelow(const std::string& directory, const std::string& prefix, int depth,
                      std::vector<std::string>& outside) {
  DirHandle dir(opendir(directory.c_str()));
  if (!dir) return;
  std::vector<std::string> subdirectories;
  while (dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info;
    if (fstatat(dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISLNK(info.st_mode)) {
      char destination[PATH_MAX];
      const ssize_t n = readlinkat(dirfd(dir.get()), entry->d_name, destination, sizeof destination);
      if (n < 0 || LeadsOutside(std::string(destination, static_cast<std::size_t>(n)), depth)) {
        outside.push_back(prefix + name);
      }
      unlinkat(dirfd(dir.get()), entry->d_name, 0);
    } else if (S_ISDIR(info.st_mode)) {
      subdirectories.push_back(name);
    }
  }
  dir.reset();
  for (const auto& sub : subdirectories) {
    RemoveLinksBelow(directory + "/" + sub, prefix + sub + "/", depth + 1, outside);
  }
}

}  // namespace

std::vector<std::string> RemoveSymbolicLinks(const std::string& directory) {
  std::vector<std::string> outside;
  RemoveLinksBelow(directory.empty() ? std::string(".") : directory, "", 0, outside);
  std::sort(outside.begin(), outside.end());
  return outside;
}

File File::Open(const std::string& path, OpenMode mode) {
  // Non-blocking until the type is known: opening a FIFO must not wait for a writer.
  int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  switch (mode) {
    case OpenMode::Read:
      flags |= O_RDONLY;
      break;
    case OpenMode::Update:
      flags |= O_RDWR;
      break;
    case OpenMode::Append:
      flags |= O_WRONLY | O_CREAT | O_APPEND;
      break;
    case OpenMode::Create:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case OpenMode::CreateNew:
      flags |= O_WRONLY | O_CREAT | O_EXCL;
      break;
  }
  const mode_t permissions = S_IRUSR | S_IWUSR;
  // An existing file is mostly named as it is spelt: opened as named, it
  // needs no lookup, and another spelling is looked for only when that
  // fails. A name that may be created is looked up first.
  const bool creates = (flags & O_CREAT) != 0;
  if (creates) {
    if (const int error = InjectedFault(SystemCall::Create)) {
      errno = error;
      return File();
    }
  }
  int fd = creates ? -1 : open(path.c_str(), flags, permissions);
  if (fd < 0) {
    const int error = errno;
    const std::string resolved = ResolveName(path);
    if (creates || resolved != path) {
      fd = open(resolved.c_str(), flags, permissions);
    } else {
      errno = error;
    }
  }
  if (fd < 0) return File();
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    errno = EISDIR;
    return File();
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return File(fd);
}

File::~File() { Close(); }

File::File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

std::optional<std::uint64_t> File::Size() const {
  struct stat info;
  if (fd_ < 0 || fstat(fd_, &info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

std::uint64_t File::DataFrom(std::uint64_t offset) const {
  if (fd_ < 0 || offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
    return offset;
  }
  // The seek moves the descriptor's position, which Write goes on from.
  const off_t position = lseek(fd_, 0, SEEK_CUR);
  const off_t data = lseek(fd_, static_cast<off_t>(offset), SEEK_DATA);
  const int error = errno;
  if (position >= 0) lseek(fd_, position, SEEK_SET);
  if (data >= 0) return std::max<std::uint64_t>(offset, static_cast<std::uint64_t>(data));
  if (error == ENXIO) return std::max(offset, Size().value_or(offset));
  return offset;
}

long long File::ReadAt(std::uint64_t offset, void* buffer, std::size_t length) const {
  if (fd_ < 0) return -1;
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = pread(fd_, out + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(done);
}

bool File::WriteAt(std::uint64_t offset, const void* buffer, std::size_t length) {
  if (fd_ < 0) return false;
  const auto* in = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < length) {
    const std::size_t allowed = WritableBytes(fd_, offset + done, length - done);
    if (allowed == 0) return false;
    const ssize_t n = pwrite(fd_, in + done, allowed, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool File::Write(const void* buffer, std::size_t length) {
  if (fd_ < 0) return false;
  const auto* in = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < length) {
    const std::size_t allowed = WritableBytes(fd_, std::nullopt, length - done);
    if (allowed == 0) return false;
    const ssize_t n = write(fd_, in + done, allowed);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool File::Truncate(std::uint64_t length) {
  if (fd_ < 0) return false;
  if (const int error = InjectedFault(SystemCall::Truncate)) {
    errno = error;
    return false;
  }
  return ftruncate(fd_, static_cast<off_t>(length)) == 0;
}

bool File::Sync() {
  if (fd_ < 0) return false;
  if (const int error = InjectedFault(SystemCall::Sync)) {
    errno = error;
    return false;
  }
  return fsync(fd_) == 0;
}

void File::Close() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
}

ErrnoKept::ErrnoKept() : error_(errno) {}
ErrnoKept::~ErrnoKept() { errno = error_; }

std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t limit) {
  return ReadWholeFile(File::Open(path, OpenMode::Read), limit);
}

std::optional<std::string> ReadWholeFile(const File& file, std::size_t limit) {
  if (!file) return std::nullopt;
  const auto size = file.Size();
  if (!size || *size > limit) return std::nullopt;
  std::string contents(static_cast<std::size_t>(*size), '\0');
  const long long n = file.ReadAt(0, contents.data(), contents.size());
  if (n < 0) return std::nullopt;
  contents.resize(static_cast<std::size_t>(n));
  return contents;
}

RecordTail CutPartialRecord(const std::string& path, std::size_t recordSize) {
  const auto size = FileSize(path);
  if (!size || *size % recordSize == 0) return RecordTail::Whole;
  File file = File::Open(path, OpenMode::Update);
  if (!file || !file.Truncate(*size / recordSize * recordSize) || !file.Sync()) {
    return RecordTail::CannotCut;
  }
  return RecordTail::Cut;
}

bool ReplaceFileContents(const std::string& path, const std::string& contents) {
  const std::string target = ResolveName(path);
  const std::string temporary = target + kNewFileSuffix;
  unlink(temporary.c_str());
  {
    File file = File::Open(temporary, OpenMode::Create);
    if (!file || !file.Write(contents.data(), contents.size()) || !file.Sync()) {
      const ErrnoKept kept;
      file.Close();
      unlink(temporary.c_str());
      return false;
    }
  }
  if (!Rename(temporary, target)) {
    const ErrnoKept kept;
    unlink(temporary.c_str());
    return false;
  }
  SyncDirectoryOf(target);
  return true;
}

bool ReplaceFilePair(const std::string& first, const std::function<bool(File&)>& fillFirst,
                     const std::string& second, const std::function<bool(File&)>& fillSecond) {
  const std::string firstName = ResolveName(first), secondName = ResolveName(second);
  const std::string firstNew = firstName + kNewFileSuffix, secondNew = secondName + kNewFileSuffix;
  const std::string aside = firstName + kOldFileSuffix;
  // The new `second` goes last: while it exists the old pair holds.
  const auto discard = [&] {
    const ErrnoKept kept;
    unlink(firstNew.c_str());
    unlink(secondNew.c_str());
    return false;
  };
  unlink(secondNew.c_str());
  if (!WriteSyncedFile(firstNew, fillFirst) || !WriteSyncedFile(secondNew, fillSecond) ||
      !Rename(firstName, aside)) {
    return discard();
  }
  if (!Rename(firstNew, firstName) || !Rename(secondNew, secondName)) {
    // Only the old `first` back in its place lets the new `second` go.
    const ErrnoKept kept;
    if (!Rename(aside, firstName)) return false;
    return discard();
  }
  SyncDirectoryOf(firstName);
  unlink(aside.c_str());
  return true;
}

}  // namespace tavro
