// Reading a zip file's central directory, to judge a packet an archiver
// claims to have written.
#pragma once

#include <cstdint>
#include <string>

namespace tavro {

// Whether the zip at `path` has a central directory that lists `name`
// (case ignored, no directory part) with `size` bytes before compression.
// Every length and offset is checked against the file; a multi-disk or
// zip64 directory, or a directory over 1 MB, counts as not holding it.
bool ZipHoldsFile(const std::string& path, const std::string& name, std::uint64_t size);

}  // namespace tavro
