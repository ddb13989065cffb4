// Reading a zip file's central directory: to judge a packet an archiver
// claims to have written, and to see what a packet would unpack to before
// an unarchiver writes anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavro {

struct ZipEntry {
  std::string name;        // as stored, directory part included
  std::uint64_t size = 0;  // before compression
  std::uint64_t compressedSize = 0;
  std::uint64_t localHeader = 0;  // offset of the member's local header
  std::uint32_t crc = 0;
  std::uint16_t method = 0;  // 0 stored, 8 deflated, ...
  std::uint16_t flags = 0;   // bit 0: encrypted
  std::uint16_t madeBy = 0;  // the writer's system in the high byte (3: Unix)
  std::uint16_t dosTime = 0, dosDate = 0;
  std::uint32_t externalAttributes = 0;  // Unix mode in the high 16 bits when made on Unix
};

// The entries of the zip at `path`, in directory order, zip64 fields
// included (sizes and offsets the 32-bit fields mark as all ones). Every length and offset is checked against the file, and the
// end record's count must be the directory's: nullopt for a file that is no
// zip, a damaged or lying directory, a zip on several disks, or a directory
// over 4 MB.
std::optional<std::vector<ZipEntry>> ReadZipDirectory(const std::string& path);

// Whether the zip at `path` has a central directory that lists `name`
// (case ignored, no directory part) with `size` bytes before compression.
bool ZipHoldsFile(const std::string& path, const std::string& name, std::uint64_t size);

// Little-endian fields of zip records.
std::uint32_t ZipField16(const unsigned char* p);
std::uint32_t ZipField32(const unsigned char* p);

struct ZipExtraField {
  const unsigned char* data;
  std::size_t size;
};
// The extra field `tag` among the `length` bytes of extra fields at
// `extra`; nullopt when it is absent or the fields overrun their length.
std::optional<ZipExtraField> FindZipExtraField(const unsigned char* extra, std::size_t length,
                                               std::uint32_t tag);

}  // namespace tavro
