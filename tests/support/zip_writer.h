// Zip files written byte by byte, for tests that need what Info-ZIP zip
// never writes: names it would clean, sizes that lie, and entries that
// inflate to gigabytes from a few megabytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavro::testsupport {

struct ZipMember {
  // Stored as they are: ZipMember{"CONTROL.DAT", text}.
  ZipMember(std::string name, std::string bytes);
  // `count` zero bytes, deflated at about 1000 to 1, the local header and
  // the directory stating `stated` bytes (from 4 GiB on in a zip64 extra
  // field), or the true count.
  static ZipMember Zeros(std::string name, std::uint64_t count,
                         std::optional<std::uint64_t> stated = std::nullopt);

  std::string name;
  std::string bytes;
  std::uint64_t zeros = 0;
  std::optional<std::uint64_t> statedSize;
  // Both sizes and the local header's offset in zip64 extra fields, the
  // 32-bit fields all ones, whatever the sizes.
  bool zip64 = false;
};

// The zip: local entries, the central directory, the end record.
std::string ZipBytes(const std::vector<ZipMember>& members, const std::string& comment = "");

// Little-endian fields, for tests that patch a zip.
std::string Le16(std::uint64_t value);
std::string Le32(std::uint64_t value);

}  // namespace tavro::testsupport
