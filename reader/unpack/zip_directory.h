// Reading a zip file's central directory: to judge a packet an archiver
// claims to have written, and to see what a packet would unpack to before
// an unarchiver writes anything.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavro {

struct ZipEntry {
  std::string name;        // as stored, directory part included
  std::uint64_t size = 0;  // before compression
};

// The entries of the zip at `path`, in directory order, zip64 fields
// included. Every length and offset is checked against the file, and the
// end record's count must be the directory's: nullopt for a file that is no
// zip, a damaged or lying directory, a zip on several disks, or a directory
// over 4 MB.
std::optional<std::vector<ZipEntry>> ReadZipDirectory(const std::string& path);

// Whether the zip at `path` has a central directory that lists `name`
// (case ignored, no directory part) with `size` bytes before compression.
bool ZipHoldsFile(const std::string& path, const std::string& name, std::uint64_t size);

}  // namespace tavro
