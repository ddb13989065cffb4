#include "bench/sequential_read.h"

#include <vector>

#include "reader/platform/file_system.h"

namespace tavro::bench {

std::uint64_t ReadSequentially(const std::string& path) {
  const File file = File::Open(path, OpenMode::Read);
  if (!file) return 0;
  std::vector<char> buffer(1 << 20);
  std::uint64_t offset = 0;
  long long n;
  while ((n = file.ReadAt(offset, buffer.data(), buffer.size())) > 0) {
    offset += static_cast<std::uint64_t>(n);
  }
  return offset;
}

}  // namespace tavro::bench
