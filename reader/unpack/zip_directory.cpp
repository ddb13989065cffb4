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

std::uint64_t Read64(const unsigned char* p) {
  return ZipField32(p) | (static_cast<std::uint64_t>(ZipField32(p + 4)) << 32);
}

// The zip64 extra field holds, in this order, the size before compression,
// the compressed size and the local header's offset, each only when the
// directory's own 32-bit field is all ones. False when a field marked so is
// missing or the extra fields overrun their length.
bool ReadZip64Fields(const unsigned char* extra, std::size_t length, ZipEntry& entry) {
  std::uint64_t* const fields[] = {&entry.size, &entry.compressedSize, &entry.localHeader};
  bool wanted = false;
  for (std::uint64_t* field : fields) wanted = wanted || *field == kZip64Size;
  if (!wanted) return true;
  const auto zip64 = FindZipExtraField(extra, length, kZip64Extra);
  if (!zip64) return false;
  std::size_t used = 0;
  for (std::uint64_t* field : fields) {
    if (*field != kZip64Size) continue;
    if (used + 8 > zip64->size) return false;
    *field = Read64(zip64->data + used);
    used += 8;
  }
  return true;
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
      ZipField32(locator) != kLocatorSignature || ZipField32(locator + 4) != 0 ||
      ZipField32(locator + 16) > 1) {
    return std::nullopt;
  }
  const std::uint64_t start = Read64(locator + 8);
  unsigned char record[kZip64EndSize];
  if (start > endStart - kLocatorSize || endStart - kLocatorSize - start < kZip64EndSize ||
      file.ReadAt(start, record, sizeof record) != static_cast<long long>(kZip64EndSize) ||
      ZipField32(record) != kZip64EndSignature) {
    return std::nullopt;
  }
  return Zip64End{{ZipField32(record + 16), ZipField32(record + 20), Read64(record + 24),
                   Read64(record + 32), Read64(record + 40), Read64(record + 48)},
                  start};
}

}  // namespace

std::uint32_t ZipField16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t ZipField32(const unsigned char* p) {
  return ZipField16(p) | (static_cast<std::uint32_t>(ZipField16(p + 2)) << 16);
}

std::optional<ZipExtraField> FindZipExtraField(const unsigned char* extra, std::size_t length,
                                               std::uint32_t tag) {
  for (std::size_t at = 0; at + 4 <= length;) {
    const std::uint32_t found = ZipField16(extra + at), size = ZipField16(extra + at + 2);
    if (at + 4 + size > length) return std::nullopt;
    if (found == tag) return ZipExtraField{extra + at + 4, size};
    at += 4 + size;
  }
  return std::nullopt;
}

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
  while (ZipField32(&tail[end]) != kEndSignature) {
    if (end == 0) return std::nullopt;
    --end;
  }
  const unsigned char* record = &tail[end];
  EndRecord found{ZipField16(record + 4),  ZipField16(record + 6),  ZipField16(record + 8),
                  ZipField16(record + 10), ZipField32(record + 12), ZipField32(record + 16)};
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
    if (ZipField32(entry) != kEntrySignature) return std::nullopt;
    const std::size_t nameLength = ZipField16(entry + 28), extraLength = ZipField16(entry + 30);
    const std::size_t rest = nameLength + extraLength + ZipField16(entry + 32);
    if (at + kEntrySize + rest > directory.size()) return std::nullopt;
    const unsigned char* name = entry + kEntrySize;
    ZipEntry member;
    member.name.assign(reinterpret_cast<const char*>(name), nameLength);
    member.madeBy = static_cast<std::uint16_t>(ZipField16(entry + 4));
    member.flags = static_cast<std::uint16_t>(ZipField16(entry + 8));
    member.method = static_cast<std::uint16_t>(ZipField16(entry + 10));
    member.dosTime = static_cast<std::uint16_t>(ZipField16(entry + 12));
    member.dosDate = static_cast<std::uint16_t>(ZipField16(entry + 14));
    member.crc = ZipField32(entry + 16);
    member.compressedSize = ZipField32(entry + 20);
    member.size = ZipField32(entry + 24);
    member.externalAttributes = ZipField32(entry + 38);
    member.localHeader = ZipField32(entry + 42);
    if (!ReadZip64Fields(name + nameLength, extraLength, member)) return std::nullopt;
    list.push_back(std::move(member));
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
