#include "reader/packing/zip_directory.h"

#include <strings.h>

#include <algorithm>
#include <vector>

#include "reader/platform/file_system.h"

namespace tavro {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kEntrySignature = 0x02014b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kMaxComment = 0xFFFF;
constexpr std::size_t kEntrySize = 46;
constexpr std::uint64_t kMaxDirectory = 1u << 20;

std::uint32_t Read16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t Read32(const unsigned char* p) {
  return Read16(p) | (static_cast<std::uint32_t>(Read16(p + 2)) << 16);
}

}  // namespace

bool ZipHoldsFile(const std::string& path, const std::string& name, std::uint64_t size) {
  const File file = File::Open(path, OpenMode::Read);
  const auto fileSize = file.Size();
  if (!file || !fileSize || *fileSize < kEndSize) return false;

  // The end record sits in the last 22 bytes plus at most a 64 KB comment.
  const std::uint64_t tailStart = *fileSize - std::min<std::uint64_t>(*fileSize, kEndSize + kMaxComment);
  std::vector<unsigned char> tail(static_cast<std::size_t>(*fileSize - tailStart));
  if (file.ReadAt(tailStart, tail.data(), tail.size()) != static_cast<long long>(tail.size())) {
    return false;
  }
  std::size_t end = tail.size() - kEndSize;
  while (Read32(&tail[end]) != kEndSignature) {
    if (end == 0) return false;
    --end;
  }
  const unsigned char* record = &tail[end];
  const std::uint32_t disk = Read16(record + 4), directoryDisk = Read16(record + 6);
  const std::uint32_t entries = Read16(record + 10);
  const std::uint64_t directorySize = Read32(record + 12), directoryStart = Read32(record + 16);
  const std::uint64_t endStart = tailStart + end;
  if (disk != 0 || directoryDisk != 0 || directorySize > kMaxDirectory ||
      directoryStart + directorySize > endStart) {
    return false;
  }

  std::vector<unsigned char> directory(static_cast<std::size_t>(directorySize));
  if (file.ReadAt(directoryStart, directory.data(), directory.size()) !=
      static_cast<long long>(directory.size())) {
    return false;
  }
  std::size_t at = 0;
  for (std::uint32_t i = 0; i < entries && at + kEntrySize <= directory.size(); ++i) {
    const unsigned char* entry = &directory[at];
    if (Read32(entry) != kEntrySignature) return false;
    const std::uint64_t length = Read32(entry + 24);
    const std::size_t nameLength = Read16(entry + 28);
    const std::size_t rest = nameLength + Read16(entry + 30) + Read16(entry + 32);
    if (at + kEntrySize + rest > directory.size()) return false;
    const std::string entryName(reinterpret_cast<const char*>(entry + kEntrySize), nameLength);
    if (length == size && entryName.size() == name.size() &&
        strncasecmp(entryName.data(), name.data(), nameLength) == 0) {
      return true;
    }
    at += kEntrySize + rest;
  }
  return false;
}

}  // namespace tavro
