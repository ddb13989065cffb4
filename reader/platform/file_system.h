// File access for the reader: names that ignore case, DOS wildcards, and
// descriptors that never follow symbolic links.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavro {

// directory + "/" + fileName ("/" not doubled). Every file of a BBS
// directory is reached through it.
std::string JoinPath(const std::string& directory, const std::string& fileName);

// The existing entry of `path`'s directory whose name equals the last
// component ignoring case (an exact match wins); `path` unchanged when none
// exists, so that a new file takes the spelling it was given.
std::string ResolveName(const std::string& path);
// For each path, the existing entry its last component names ignoring case
// (an exact match wins), spelt as ResolveName spells it; nullopt when there
// is none. Each directory is listed once at most, however many of its names
// are asked for: the way to look up several names of one directory.
std::vector<std::optional<std::string>> FindNames(const std::vector<std::string>& paths);

// A file operation that failed: the file it was on and the system's reason
// (an errno value), for a message that names both.
struct FileError {
  std::string path;
  int error = 0;
};
// The file and the system's reason as one text: "path: reason".
std::string DescribeFileError(const FileError& failure);

bool FileExists(const std::string& path);       // regular file, case ignored
bool DirectoryExists(const std::string& path);  // directory, case ignored
std::optional<std::uint64_t> FileSize(const std::string& path);
// A regular file's size and modification time (nanoseconds since the
// epoch), which change whenever its contents are written, and its inode,
// which changes when another file is renamed over it; nullopt when it is
// missing or no regular file.
struct FileVersion {
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileVersion& other) const {
    return size == other.size && modified == other.modified && inode == other.inode;
  }
};
std::optional<FileVersion> FileVersionOf(const std::string& path);
bool DeleteFile(const std::string& path);       // regular file or link, case ignored
// Made for the user alone (0700): the reader's directories hold private mail.
bool CreateDirectory(const std::string& path);  // true when it exists afterwards
bool RemoveDirectory(const std::string& path);  // empty directory only
// Renames `from` over `to` (both resolved ignoring case); atomic on one file
// system. A `to` that differs from `from` in case only gives the file that
// spelling.
bool MoveFile(const std::string& from, const std::string& to);
// Makes a creation, rename or deletion of `path` durable by syncing the
// directory that holds it. Best effort: some file systems cannot sync a
// directory, and every reader sees the change either way.
void SyncDirectoryOf(const std::string& path);

// DOS wildcard match, ignoring case: "*" and "?" as DOS has them, and a
// pattern ending in "." ("*.") matches names without an extension.
bool MatchesWildcard(const std::string& name, const std::string& pattern);

enum class FindKind { Files, Directories };
// Names (not paths) of the entries of `directory` matching `pattern`, sorted
// by name. Symbolic links are never reported. An empty directory means ".".
std::vector<std::string> FindEntries(const std::string& directory, const std::string& pattern,
                                     FindKind kind);

// Removes every symbolic link directly inside `directory`, and below it.
// The names (relative to `directory`) of those that led outside it: to an
// absolute path, or climbing above it with "..".
std::vector<std::string> RemoveSymbolicLinks(const std::string& directory);

enum class OpenMode {
  Read,       // existing file, read only
  Update,     // existing file, read and write
  Append,     // create when missing, writes go to the end
  Create,     // create or truncate, write only
  CreateNew,  // create, failing with EEXIST when the name exists
};

// A file descriptor owned for the length of one operation. Opens never
// follow a symbolic link in the last component. A file an open creates is
// for the user alone (0600): what the reader writes is private mail.
class File {
 public:
  File() = default;
  static File Open(const std::string& path, OpenMode mode);
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  explicit operator bool() const { return IsOpen(); }
  int Descriptor() const { return fd_; }

  std::optional<std::uint64_t> Size() const;
  // Reads up to `length` bytes at `offset`, retrying short reads; returns
  // the number read (less at end of file), or -1 on error.
  long long ReadAt(std::uint64_t offset, void* buffer, std::size_t length) const;
  // Writes all `length` bytes at `offset`; false on any failure.
  bool WriteAt(std::uint64_t offset, const void* buffer, std::size_t length);
  // Writes all bytes at the current position (the end, for Append).
  bool Write(const void* buffer, std::size_t length);
  bool Truncate(std::uint64_t length);
  // The first offset at or after `offset` that is not inside a hole of a
  // sparse file (the size when only a hole follows); `offset` itself when
  // the file system cannot tell.
  std::uint64_t DataFrom(std::uint64_t offset) const;
  bool Sync();
  void Close();

 private:
  explicit File(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Keeps errno as it was made until its end: the clean-up after a failed
// call must not put its own reason in place of the failure's.
class ErrnoKept {
 public:
  ErrnoKept();
  ~ErrnoKept();
  ErrnoKept(const ErrnoKept&) = delete;
  ErrnoKept& operator=(const ErrnoKept&) = delete;

 private:
  int error_;
};

// Whole contents of a file, or nullopt when it cannot be read or is larger
// than `limit` bytes.
std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t limit);
std::optional<std::string> ReadWholeFile(const File& file, std::size_t limit);

enum class RecordTail {
  Whole,      // the file ends with a whole record, or is missing
  Cut,        // part of a record ended it, and has been cut away
  CannotCut,  // part of a record ends it, and it could not be cut
};
// For a file of fixed records of `recordSize` bytes, cuts away (and syncs
// the cut) the part of a record that a write cut short leaves at its end.
RecordTail CutPartialRecord(const std::string& path, std::size_t recordSize);

// The names beside a file while it is replaced: the new one, written first,
// and the old one, kept aside until the new one is in place.
constexpr const char* kNewFileSuffix = ".new";
constexpr const char* kOldFileSuffix = ".old";

// Writes `contents` to a new file beside `path`, syncs it and renames it
// over `path`, so readers see either the old or the new file, never half of
// one, and a crash leaves one of them whole.
bool ReplaceFileContents(const std::string& path, const std::string& contents);

// Replaces two files that must change together, `fill` writing each new
// one (false: failure). Both new files are written beside the old ones
// (kNewFileSuffix) and synced; then `first` moves aside (kOldFileSuffix),
// the new files take their places, `second` last, and the old `first` goes.
// Any failure puts the old pair back: false. After a crash the new `second`
// beside the old one says that the old pair holds, the old `first` being
// aside once it has moved; without it, the pair is the new one.
bool ReplaceFilePair(const std::string& first, const std::function<bool(File&)>& fillFirst,
                     const std::string& second, const std::function<bool(File&)>& fillSecond);

}  // namespace tavro
