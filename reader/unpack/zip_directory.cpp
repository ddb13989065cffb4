#include "reader/unpack/zip_directory.h"

#include <algorithm>
#include <strings.h>

#include "reader/platform/file_system.h"

namespace tavro {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kEntrySignature = 0x02014b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kMaxComment = 0xFFFF;
constexpr std::size_t kEntrySize = 46;
constexpr std::uint64_t kMaxDirectory = 4u << 20;
// A 32-bit size of all ones says the true size is in the zip64 extra field.
constexpr std::uint32_t kZip64Size = 0xFFFFFFFF;
constexpr std::uint32_t kZip64Extra = 0x0001;
constexpr std::uint32_t kLocatorSignature = 0x07064b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::size_t kLocatorSize = 20;
constexpr std::size_t kZip64EndSize = 56;

std::uint32_t Read16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t Read32(const unsigned char* p) {
  return Read16(p) | (static_cast<std::uint32_t>(Read16(p + 2)) << 16);
}
std::uint64_t Read64(const unsigned char* p) {
  return Read32(p) | (static_cast<std::uint64_t>(Read32(p + 4)) << 32);
}

// The size before compression from an entry's extra field, where zip64
// puts it first when the directory's own field is all ones.
std::optional<std::uint64_t> Zip64Size(const unsigned char* extra, std::size_t length) {
  for (std::size_t at = 0; at + 4 <= length;) {
    const std::uint32_t tag = Read16(extra + at), size = Read16(extra + at + 2);
    if (at + 4 + size > length) return std::nullopt;
    if (tag == kZip64Extra) {
      if (size < 8) return std::nullopt;
      return Read64(extra + at + 4);
    }
    at += 4 + size;
  }
  return std::nullopt;
}

// The fields of an end record that place the directory.
struct EndRecord {
  std::uint64_t disk, directoryDisk, entriesHere, entries, size, start;
};

struct Zip64End {
  EndRecord record;
  std::uint64_t start;  // of the zip64 end record, which the directory precedes
};

// The zip64 end record, found through the locator right before the end
// record that starts at `endStart`.
std::optional<Zip64End> ReadZip64End(const File& file, std::uint64_t endStart) {
  unsigned char locator[kLocatorSize];
  if (endStart < kLocatorSize ||
      file.ReadAt(endStart - kLocatorSize, locator, sizeof locator) !=
          static_cast<long long>(kLocatorSize) ||
      Read32(locator) != kLocatorSignature || Read32(locator + 4) != 0 ||
      Read32(locator + 16) > 1) {
    return std::nullopt;
  }
  const std::uint64_t start = Read64(locator + 8);
  unsigned char record[kZip64EndSize];
  if (start > endStart - kLocatorSize || endStart - kLocatorSize - start < kZip64EndSize ||
      file.ReadAt(start, record, sizeof record) != static_cast<long long>(kZip64EndSize) ||
      Read32(record) != kZip64EndSignature) {
    return std::nullopt;
  }
  return Zip64End{{Read32(record + 16), Read32(record + 20), Read64(record + 24),
                   Read64(record + 32), Read64(record + 40), Read64(record + 48)},
                  start};
}

}  // namespace

std::optional<std::vector<ZipEntry>> ReadZipDirectory(const std::string& path) {
  const File file = File::Open(path, OpenMode::Read);
  const auto fileSize = file.Size();
  if (!file || !fileSize || *fileSize < kEndSize) return std::nullopt;

  // The end record sits in the last 22 bytes plus at most a 64 KB comment.
  const std::uint64_t tailStart =
      *fileSize - std::min<std::uint64_t>(*fileSize, kEndSize + kMaxComment);
  std::vector<unsigned char> tail(static_cast<std::size_t>(*fileSize - tailStart));
  if (file.ReadAt(tailStart, tail.data(), tail.size()) != static_cast<long long>(tail.size())) {
    return std::nullopt;
  }
  std::size_t end = tail.size() - kEndSize;
  while (Read32(&tail[end]) != kEndSignature) {
    if (end == 0) return std::nullopt;
    --end;
  }
  const unsigned char* record = &tail[end];
  EndRecord found{Read16(record + 4),  Read16(record + 6),  Read16(record + 8),
                  Read16(record + 10), Read32(record + 12), Read32(record + 16)};
  std::uint64_t directoryEnd = tailStart + end;
  if (found.entriesHere == 0xFFFF || found.entries == 0xFFFF || found.size == kZip64Size ||
      found.start == kZip64Size) {
    const auto zip64 = ReadZip64End(file, directoryEnd);
    if (!zip64) return std::nullopt;
    found = zip64->record;
    directoryEnd = zip64->start;
  }
  const std::uint64_t directorySize = found.size, directoryStart = found.start;
  const std::uint64_t entries = found.entries;
  if (found.disk != 0 || found.directoryDisk != 0 || found.entriesHere != entries ||
      directorySize > kMaxDirectory || directoryStart > directoryEnd ||
      directorySize > directoryEnd - directoryStart) {
    return std::nullopt;
  }

  std::vector<unsigned char> directory(static_cast<std::size_t>(directorySize));
  if (file.ReadAt(directoryStart, directory.data(), directory.size()) !=
      static_cast<long long>(directory.size())) {
    return std::nullopt;
  }
  std::vector<ZipEntry> list;
  std::size_t at = 0;
  for (std::uint64_t i = 0; i < entries; ++i) {
    if (at + kEntrySize > directory.size()) return std::nullopt;
    const unsigned char* entry = &directory[at];
    if (Read32(entry) != kEntrySignature) return std::nullopt;
    const std::size_t nameLength = Read16(entry + 28), extraLength = Read16(entry + 30);
    const std::size_t rest = nameLength + extraLength + Read16(entry + 32);
    if (at + kEntrySize + rest > directory.size()) return std::nullopt;
    const unsigned char* name = entry + kEntrySize;
    std::optional<std::uint64_t> size = Read32(entry + 24);
    if (*size == kZip64Size) size = Zip64Size(name + nameLength, extraLength);
    if (!size) return std::nullopt;
    list.push_back({std::string(reinterpret_cast<const char*>(name), nameLength), *size});
    at += kEntrySize + rest;
  }
  // A directory longer than its entries hides some from whoever counts.
  if (at != directory.size()) return std::nullopt;
  return list;
}

bool ZipHoldsFile(const std::string& path, const std::string& name, std::uint64_t size) {
  const auto entries = ReadZipDirectory(path);
  if (!entries) return false;
  return std::any_of(entries->begin(), entries->end(), [&](const ZipEntry& entry) {
    return entry.size == size && entry.name.size() == name.size() &&
           strncasecmp(entry.name.data(), name.data(), name.size()) == 0;
  });
}

}  // namespace tavro
