#include "reader/unpack/inbound_copy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "reader/platform/file_system.h"

namespace tavro {
namespace {

constexpr std::size_t kChunk = 64 * 1024;
// More taken names than this is no longer a name clash.
constexpr int kNameAttempts = 100;

std::string Directory(const std::string& inboundPath) {
  return inboundPath.empty() ? "." : inboundPath;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "NAME.EXT" as "NAME-<n>.EXT"; the first attempt keeps the name.
std::string Candidate(const std::string& name, int attempt) {
  if (attempt == 1) return name;
  const std::size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string extension = stem.size() == name.size() ? "" : name.substr(dot);
  return stem + "-" + std::to_string(attempt) + extension;
}

bool SameBytes(const File& first, const File& second, std::uint64_t size) {
  std::vector<char> a(kChunk), b(kChunk);
  for (std::uint64_t offset = 0; offset < size; offset += kChunk) {
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, size - offset));
    if (first.ReadAt(offset, a.data(), length) != static_cast<long long>(length) ||
        second.ReadAt(offset, b.data(), length) != static_cast<long long>(length) ||
        std::memcmp(a.data(), b.data(), length) != 0) {
      return false;
    }
  }
  return true;
}

// Whether `existing` is `source` itself or holds the same bytes.
bool HoldsSource(const std::string& existing, const File& source, const struct stat& status) {
  const File other = File::Open(existing, OpenMode::Read);
  struct stat otherStatus {};
  if (!other || fstat(other.Descriptor(), &otherStatus) != 0) return false;
  if (otherStatus.st_dev == status.st_dev && otherStatus.st_ino == status.st_ino) return true;
  return otherStatus.st_size == status.st_size &&
         SameBytes(source, other, static_cast<std::uint64_t>(status.st_size));
}

// Copies the whole of `source` into the new file `target`; the errno of a
// failure, else 0.
int CopyBytes(const File& source, std::uint64_t size, const std::string& target) {
  File copy = File::Open(target, OpenMode::CreateNew);
  if (!copy) return errno;
  std::vector<char> buffer(kChunk);
  for (std::uint64_t offset = 0; offset < size; offset += kChunk) {
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, size - offset));
    errno = EIO;
    if (source.ReadAt(offset, buffer.data(), length) != static_cast<long long>(length) ||
        !copy.Write(buffer.data(), length)) {
      return errno ? errno : EIO;
    }
  }
  return copy.Sync() ? 0 : errno;
}

}  // namespace

InboundCopy CopyIntoInbound(const std::string& source, const std::string& inboundPath) {
  InboundCopy result;
  const File file = File::Open(source, OpenMode::Read);
  struct stat status {};
  if (!file || fstat(file.Descriptor(), &status) != 0) {
    result.error = errno;
    return result;
  }
  if (!S_ISREG(status.st_mode)) {
    result.error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    return result;
  }
  const std::string directory = Directory(inboundPath);
  const std::string name = BaseName(source);
  for (int attempt = 1; attempt <= kNameAttempts; ++attempt) {
    const std::string candidate = Candidate(name, attempt);
    const std::string path = ResolveName(directory + "/" + candidate);
    if (FileExists(path) || DirectoryExists(path)) {
      if (FileExists(path) && HoldsSource(path, file, status)) {
        result.fileName = BaseName(path);
        return result;
      }
      continue;
    }
    const std::string partial = directory + "/." + candidate + ".part";
    DeleteFile(partial);  // left by an interrupted copy
    if (const int error = CopyBytes(file, static_cast<std::uint64_t>(status.st_size), partial)) {
      DeleteFile(partial);
      result.error = error;
      return result;
    }
    if (!MoveFile(partial, directory + "/" + candidate)) {
      result.error = errno;
      DeleteFile(partial);
      return result;
    }
    SyncDirectoryOf(directory + "/" + candidate);
    result.fileName = candidate;
    result.copied = true;
    return result;
  }
  result.error = EEXIST;
  return result;
}

}  // namespace tavro
