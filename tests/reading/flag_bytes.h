// Read flags and slots as the reader's files hold them: 16-bit little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavro::testsupport {

inline std::string FlagBytes(const std::vector<std::uint16_t>& values) {
  std::string bytes;
  for (std::uint16_t v : values) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>(v >> 8);
  }
  return bytes;
}

}  // namespace tavro::testsupport
