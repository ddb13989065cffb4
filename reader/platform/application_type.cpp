#include "reader/platform/application_type.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "reader/platform/file_system.h"

namespace tavro {
namespace {

// ELF constants used here.
constexpr unsigned char kClass32 = 1, kClass64 = 2;
constexpr unsigned char kDataLittle = 1, kDataBig = 2;
constexpr std::uint16_t kTypeExecutable = 2, kTypeShared = 3;
constexpr std::uint32_t kSegmentLoad = 1, kSegmentDynamic = 2, kSegmentInterpreter = 3;
constexpr std::uint64_t kDynamicNull = 0, kDynamicNeeded = 1, kDynamicStringTable = 5,
                        kDynamicStringSize = 10;

// Bounds against hostile headers; real programs stay far below them.
constexpr std::uint32_t kMaxSegments = 4096;
constexpr std::uint64_t kMaxDynamicEntries = 65536;
constexpr std::size_t kMaxNameLength = 256;

struct Segment {
  std::uint32_t type = 0;
  std::uint64_t offset = 0, address = 0, fileSize = 0;
};

// Reads the headers' numbers and names through one cached block of the
// file: they lie close together (the program headers right after the ELF
// header, the dynamic section and its names within a page or two), so a
// program's type costs a few reads instead of one for every field.
class ElfReader {
 public:
  ElfReader(const File& file, std::uint64_t size, bool wide, bool little)
      : file_(file), size_(size), wide_(wide), little_(little) {}

  bool Wide() const { return wide_; }

  // An unsigned number of `width` bytes at `offset`; false past the end.
  bool Number(std::uint64_t offset, unsigned width, std::uint64_t& value) const {
    unsigned char bytes[8];
    if (width > sizeof bytes || !Bytes(offset, width, bytes)) return false;
    value = 0;
    for (unsigned i = 0; i < width; ++i) {
      const unsigned char byte = little_ ? bytes[width - 1 - i] : bytes[i];
      value = (value << 8) | byte;
    }
    return true;
  }
  // A natural word: 4 bytes in 32-bit files, 8 in 64-bit ones.
  bool Word(std::uint64_t offset, std::uint64_t& value) const {
    return Number(offset, wide_ ? 8 : 4, value);
  }

  // The zero-terminated text at `offset`, at most `limit` bytes long.
  std::string Text(std::uint64_t offset, std::uint64_t limit) const {
    if (offset >= size_) return std::string();
    if (limit > size_ - offset) limit = size_ - offset;
    if (limit > kMaxNameLength) limit = kMaxNameLength;
    std::string text(static_cast<std::size_t>(limit), '\0');
    if (!Bytes(offset, text.size(), text.data())) return std::string();
    return text.substr(0, text.find('\0'));
  }

 private:
  static constexpr std::uint64_t kBlockSize = 4096;

  // `length` bytes at `offset` from the cached block, read when they lie
  // outside it; bytes that straddle two blocks are read as they are.
  bool Bytes(std::uint64_t offset, std::size_t length, void* out) const {
    if (offset > size_ || size_ - offset < length) return false;
    const std::uint64_t start = offset - offset % kBlockSize;
    if (offset + length > start + kBlockSize) {
      return file_.ReadAt(offset, out, length) == static_cast<long long>(length);
    }
    if (!cached_ || blockStart_ != start) {
      const std::size_t wanted = static_cast<std::size_t>(std::min(kBlockSize, size_ - start));
      cached_ = file_.ReadAt(start, block_, wanted) == static_cast<long long>(wanted);
      blockStart_ = start;
      if (!cached_) return false;
    }
    std::memcpy(out, block_ + (offset - start), length);
    return true;
  }

  const File& file_;
  std::uint64_t size_;
  bool wide_;
  bool little_;
  mutable unsigned char block_[kBlockSize];
  mutable std::uint64_t blockStart_ = 0;
  mutable bool cached_ = false;
};

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool IsWindowSystemLibrary(const std::string& name) {
  if (StartsWith(name, "libX11.") || StartsWith(name, "libxcb") ||
      StartsWith(name, "libwayland-client") || StartsWith(name, "libgtk-") ||
      StartsWith(name, "libgtk4")) {
    return true;
  }
  if (!StartsWith(name, "libQt")) return false;
  std::size_t i = 5;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
  const std::string rest = name.substr(i);
  return StartsWith(rest, "Gui") || StartsWith(rest, "Widgets");
}

bool ReadSegments(const ElfReader& elf, std::vector<Segment>& segments) {
  std::uint64_t offset = 0, entrySize = 0, count = 0;
  const bool wide = elf.Wide();
  if (!elf.Word(wide ? 32 : 28, offset) || !elf.Number(wide ? 54 : 42, 2, entrySize) ||
      !elf.Number(wide ? 56 : 44, 2, count)) {
    return false;
  }
  if (count > kMaxSegments || entrySize < (wide ? 56u : 32u)) return false;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t base = offset + i * entrySize;
    Segment segment;
    std::uint64_t type = 0;
    if (!elf.Number(base, 4, type)) return false;
    segment.type = static_cast<std::uint32_t>(type);
    const bool ok =
        wide ? elf.Word(base + 8, segment.offset) && elf.Word(base + 16, segment.address) &&
                   elf.Word(base + 32, segment.fileSize)
             : elf.Word(base + 4, segment.offset) && elf.Word(base + 8, segment.address) &&
                   elf.Word(base + 16, segment.fileSize);
    if (!ok) return false;
    segments.push_back(segment);
  }
  return true;
}

// The file offset of a loaded address, or nullopt when no segment holds it.
std::optional<std::uint64_t> AddressOffset(const std::vector<Segment>& segments,
                                           std::uint64_t address) {
  for (const auto& segment : segments) {
    if (segment.type == kSegmentLoad && address >= segment.address &&
        address - segment.address < segment.fileSize) {
      return segment.offset + (address - segment.address);
    }
  }
  return std::nullopt;
}

// Whether one of the libraries the dynamic section names is a window system's.
bool LinksWindowSystem(const ElfReader& elf, const std::vector<Segment>& segments) {
  const Segment* dynamic = nullptr;
  for (const auto& segment : segments) {
    if (segment.type == kSegmentDynamic) dynamic = &segment;
  }
  if (!dynamic) return false;  // statically linked
  const unsigned entrySize = elf.Wide() ? 16 : 8;
  std::uint64_t entries = dynamic->fileSize / entrySize;
  if (entries > kMaxDynamicEntries) entries = kMaxDynamicEntries;
  std::vector<std::uint64_t> needed;
  std::uint64_t stringTable = 0, stringSize = 0;
  bool haveTable = false;
  for (std::uint64_t i = 0; i < entries; ++i) {
    std::uint64_t tag = 0, value = 0;
    const std::uint64_t base = dynamic->offset + i * entrySize;
    if (!elf.Word(base, tag) || !elf.Word(base + entrySize / 2, value)) break;
    if (tag == kDynamicNull) break;
    if (tag == kDynamicNeeded) needed.push_back(value);
    if (tag == kDynamicStringTable) {
      stringTable = value;
      haveTable = true;
    }
    if (tag == kDynamicStringSize) stringSize = value;
  }
  if (!haveTable) return false;
  const auto tableOffset = AddressOffset(segments, stringTable);
  if (!tableOffset) return false;
  for (const std::uint64_t name : needed) {
    if (name >= stringSize) continue;
    if (IsWindowSystemLibrary(elf.Text(*tableOffset + name, stringSize - name))) return true;
  }
  return false;
}

std::optional<std::uint16_t> ElfType(const File& file, std::uint64_t size) {
  unsigned char ident[16];
  if (file.ReadAt(0, ident, sizeof ident) != static_cast<long long>(sizeof ident)) {
    return std::nullopt;
  }
  if ((ident[4] != kClass32 && ident[4] != kClass64) ||
      (ident[5] != kDataLittle && ident[5] != kDataBig)) {
    return std::nullopt;
  }
  const ElfReader elf(file, size, ident[4] == kClass64, ident[5] == kDataLittle);
  std::uint64_t type = 0;
  if (!elf.Number(16, 2, type)) return std::nullopt;
  if (type != kTypeExecutable && type != kTypeShared) return std::nullopt;
  std::vector<Segment> segments;
  if (!ReadSegments(elf, segments)) return std::nullopt;
  bool interpreter = false;
  for (const auto& segment : segments) interpreter |= segment.type == kSegmentInterpreter;
  if (type == kTypeShared && !interpreter) return kAppTypeLibrary;
  return LinksWindowSystem(elf, segments) ? kAppTypeWindowApi : kAppTypeWindowCompatible;
}

}  // namespace

std::optional<std::uint16_t> QueryApplicationType(const std::string& path) {
  // Programs are usually reached through links (/usr/bin/x -> ...), so this
  // open follows them, unlike the reader's own files.
  char real[PATH_MAX];
  if (!realpath(path.c_str(), real)) return std::nullopt;
  const File file = File::Open(real, OpenMode::Read);
  if (!file) return std::nullopt;
  const auto size = file.Size();
  unsigned char magic[4] = {};
  const long long n = file.ReadAt(0, magic, sizeof magic);
  if (!size || n < 2) return std::nullopt;
  if (magic[0] == 'M' && magic[1] == 'Z') return kAppTypeDos;
  if (magic[0] == '#' && magic[1] == '!') return kAppTypeWindowCompatible;
  if (n == 4 && std::memcmp(magic,
                            "\x7f"
                            "ELF",
                            4) == 0)
    return ElfType(file, *size);
  return std::nullopt;
}

}  // namespace tavro
