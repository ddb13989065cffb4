// A zip file opened for extraction: mapped into memory, its central
// directory read, and where each member's data lies checked against the
// file before anything is inflated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reader/unpack/zip_directory.h"

namespace tavro::unarchiver {

// A member's compressed bytes inside the mapping, and its modification time
// from the local header's extended timestamp when it has one.
struct MemberData {
  const unsigned char* bytes = nullptr;
  std::optional<std::int64_t> modified;  // seconds since 1970, UTC
};

class ZipArchive {
 public:
  // nullopt when the file cannot be opened or mapped, or its directory is
  // unreadable (see ReadZipDirectory).
  static std::optional<ZipArchive> Open(const std::string& path);
  ~ZipArchive();
  ZipArchive(ZipArchive&& other) noexcept;
  ZipArchive& operator=(ZipArchive&&) = delete;
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  const std::vector<ZipEntry>& Entries() const { return entries_; }
  // The data of Entries()[i]. nullopt when the local header is missing or
  // disagrees with the directory's name, or when the data runs past the
  // end of the file.
  std::optional<MemberData> Locate(std::size_t i) const;
  // Whether every member can be located and no two members' local headers
  // and data overlap: directories that point several members at the same
  // bytes are how a small file inflates to a huge one.
  bool MembersApart() const;

 private:
  ZipArchive(std::vector<ZipEntry> entries, const unsigned char* map, std::size_t size);
  // Where member i's compressed data starts, nullopt when its local header
  // does not fit or does not match.
  std::optional<std::uint64_t> DataStart(std::size_t i) const;

  std::vector<ZipEntry> entries_;
  const unsigned char* map_;
  std::size_t size_;
};

}  // namespace tavro::unarchiver
