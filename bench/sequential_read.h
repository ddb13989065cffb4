// The yardstick beside the reading figures: one front-to-back read of a
// whole file, as fast as the file system hands it out.
#pragma once

#include <cstdint>
#include <string>

namespace tavro::bench {

// Reads the file in 1 MB pieces; the number of bytes read (0 when it cannot
// be opened).
std::uint64_t ReadSequentially(const std::string& path);

}  // namespace tavro::bench
