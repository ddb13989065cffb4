#include "unarchiver/zip_archive.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <unistd.h>

namespace tavro::unarchiver {
namespace {

constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kLocalSize = 30;
constexpr std::uint32_t kTimestampExtra = 0x5455;


// The modification time of an extended timestamp field: a flags byte whose
// bit 0 says the time follows, then seconds since 1970 as a signed 32-bit
// number.
std::optional<std::int64_t> ExtendedTimestamp(const unsigned char* extra, std::size_t length) {
  const auto field = FindZipExtraField(extra, length, kTimestampExtra);
  if (!field || field->size < 5 || (field->data[0] & 1) == 0) return std::nullopt;
  return static_cast<std::int32_t>(ZipField32(field->data + 1));
}

}  // namespace

std::optional<ZipArchive> ZipArchive::Open(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
    close(fd);
    return std::nullopt;
  }
  // Should the file be replaced between the two, every offset is still
  // checked against the mapping before it is used.
  auto entries = ReadZipDirectory(path);
  const std::size_t size = static_cast<std::size_t>(info.st_size);
  void* map = entries ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
  close(fd);
  if (map == MAP_FAILED) return std::nullopt;
  madvise(map, size, MADV_SEQUENTIAL);
  return ZipArchive(std::move(*entries), static_cast<const unsigned char*>(map), size);
}

ZipArchive::ZipArchive(std::vector<ZipEntry> entries, const unsigned char* map, std::size_t size)
    : entries_(std::move(entries)), map_(map), size_(size) {}

ZipArchive::ZipArchive(ZipArchive&& other) noexcept
    : entries_(std::move(other.entries_)), map_(other.map_), size_(other.size_) {
  other.map_ = nullptr;
}

ZipArchive::~ZipArchive() {
  if (map_ != nullptr) munmap(const_cast<unsigned char*>(map_), size_);
}

std::optional<std::uint64_t> ZipArchive::DataStart(std::size_t i) const {
  const ZipEntry& entry = entries_[i];
  if (entry.localHeader > size_ || size_ - entry.localHeader < kLocalSize) return std::nullopt;
  const unsigned char* local = map_ + entry.localHeader;
  if (ZipField32(local) != kLocalSignature) return std::nullopt;
  const std::uint64_t nameLength = ZipField16(local + 26), extraLength = ZipField16(local + 28);
  const std::uint64_t start = entry.localHeader + kLocalSize + nameLength + extraLength;
  if (start > size_ || nameLength != entry.name.size() ||
      std::memcmp(local + kLocalSize, entry.name.data(), entry.name.size()) != 0 ||
      entry.compressedSize > size_ - start) {
    return std::nullopt;
  }
  return start;
}

std::optional<MemberData> ZipArchive::Locate(std::size_t i) const {
  const auto start = DataStart(i);
  if (!start) return std::nullopt;
  const unsigned char* local = map_ + entries_[i].localHeader;
  const std::size_t extraLength = ZipField16(local + 28);
  const unsigned char* extra = local + kLocalSize + ZipField16(local + 26);
  return MemberData{map_ + *start, ExtendedTimestamp(extra, extraLength)};
}

bool ZipArchive::MembersApart() const {
  std::vector<std::size_t> order(entries_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
    return entries_[a].localHeader < entries_[b].localHeader;
  });
  std::uint64_t end = 0;
  for (const std::size_t i : order) {
    const auto start = DataStart(i);
    if (!start || entries_[i].localHeader < end) return false;
    end = *start + entries_[i].compressedSize;
  }
  return true;
}

}  // namespace tavro::unarchiver
