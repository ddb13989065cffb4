#include "reader/unpack/unpack_limits.h"

#include <algorithm>
#include <strings.h>

#include "reader/platform/directory_tree.h"

namespace tavro {

UnpackLimits WithinFreeSpace(const UnpackLimits& limits, const std::string& directory) {
  UnpackLimits fitted = limits;
  if (const auto free = FreeSpace(directory)) {
    fitted.bytes =
        std::min(limits.bytes, *free > kFreeSpaceReserve ? *free - kFreeSpaceReserve : 0);
  }
  return fitted;
}

bool IsSafeMemberName(const std::string& name) {
  if (name.empty() || name[0] == '/') return false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || byte < 0x20 || byte == 0x7F) return false;
  }
  for (std::size_t start = 0; start <= name.size();) {
    const std::size_t slash = std::min(name.find('/', start), name.size());
    if (name.compare(start, slash - start, "..") == 0) return false;
    start = slash + 1;
  }
  return true;
}

PacketVerdict CheckZipEntries(const std::vector<const ZipEntry*>& selected,
                              const UnpackLimits& limits) {
  std::uint64_t bytes = 0;
  for (const ZipEntry* entry : selected) {
    if (!IsSafeMemberName(entry->name)) {
      return PacketVerdict{PacketCheck::UnsafeName, 0, 0, entry->name};
    }
    // Each size is below 2^64; the sum stays there.
    bytes = entry->size > ~std::uint64_t{0} - bytes ? ~std::uint64_t{0} : bytes + entry->size;
  }
  if (bytes > limits.bytes) return PacketVerdict{PacketCheck::TooLarge, bytes, limits.bytes, {}};
  if (selected.size() > limits.entries) {
    return PacketVerdict{PacketCheck::TooManyEntries, selected.size(), limits.entries, {}};
  }
  return PacketVerdict{};
}

PacketVerdict CheckZipPacket(const std::string& packetPath, const UnpackLimits& limits,
                             const std::string& onlyName) {
  const auto entries = ReadZipDirectory(packetPath);
  if (!entries) return PacketVerdict{PacketCheck::Unreadable, 0, 0, {}};
  std::vector<const ZipEntry*> selected;
  for (const ZipEntry& entry : *entries) {
    if (onlyName.empty() || strcasecmp(entry.name.c_str(), onlyName.c_str()) == 0) {
      selected.push_back(&entry);
    }
  }
  return CheckZipEntries(selected, limits);
}

PacketVerdict CheckTree(const std::string& directory, const UnpackLimits& limits) {
  const TreeUsage usage = MeasureTree(directory, limits.entries, limits.bytes);
  if (usage.bytes > limits.bytes) {
    return PacketVerdict{PacketCheck::TooLarge, usage.bytes, limits.bytes, {}};
  }
  if (usage.entries > limits.entries) {
    return PacketVerdict{PacketCheck::TooManyEntries, usage.entries, limits.entries, {}};
  }
  return PacketVerdict{};
}

}  // namespace tavro
