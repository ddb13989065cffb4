#include "reader/files/read_state_files.h"

#include <algorithm>
#include <cstdio>

namespace tavro {
namespace {

constexpr const char* kLastReadFile = "LastRead.Dat";
constexpr const char* kReadCountFile = "AmtRead.Dat";
constexpr std::size_t kSlotSize = 2;
constexpr std::size_t kFixedSlots = 3;  // bookmarks, replies, personal

std::uint16_t Decode16(const unsigned char* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

void Encode16(std::uint16_t value, unsigned char* bytes) {
  bytes[0] = static_cast<unsigned char>(value & 0xFF);
  bytes[1] = static_cast<unsigned char>(value >> 8);
}

// Little-endian 16-bit values from what was read; missing ones stay 0.
void DecodeValues(const std::vector<unsigned char>& bytes, long long got,
                  std::vector<std::uint16_t>& values) {
  const std::size_t complete =
      got > 0 ? std::min(values.size(), static_cast<std::size_t>(got) / kSlotSize) : 0;
  for (std::size_t i = 0; i < complete; ++i) values[i] = Decode16(&bytes[i * kSlotSize]);
}

std::size_t SlotCount(const ControlInfo& control) {
  return static_cast<std::size_t>(control.conferenceCount) + kFixedSlots;
}

// Creates (or truncates) `path` holding `size` zero bytes; a file that was
// not there before is removed again when they cannot be written.
bool WriteZeros(const std::string& path, std::size_t size) {
  const bool existed = FileExists(path);
  File created = File::Open(path, OpenMode::Create);
  if (!created) return false;
  const std::vector<unsigned char> zeros(size, 0);
  if (created.Write(zeros.data(), zeros.size())) return true;
  const ErrnoKept kept;
  created.Close();
  if (!existed) DeleteFile(path);
  return false;
}

File OpenSlotFile(const std::string& path, const ControlInfo& control) {
  File file = File::Open(path, OpenMode::Update);
  if (!file) file = CreateSlotFile(path, control.conferenceCount);
  return file;
}

int WriteSlot(const char* fileName, const std::string& directory, const ControlInfo& control,
              ConferenceSelector selector, std::uint16_t value) {
  const auto slot = SlotOf(control, selector);
  if (!slot) return 0;
  const std::string path = JoinPath(directory, fileName);
  const bool existed = FileExists(path);
  File file = OpenSlotFile(path, control);
  const auto size = file ? file.Size() : std::nullopt;
  if (!size) return 0;
  const std::uint64_t offset = *slot * kSlotSize;
  // A torn last slot has recorded nothing; a write past it must not make
  // it whole with the zeros of the gap, so it is made a whole 0.
  const std::uint64_t torn = *size % kSlotSize;
  const unsigned char zeros[kSlotSize] = {};
  if (torn != 0 && *size < offset && !file.WriteAt(*size - torn, zeros, kSlotSize)) return 0;
  unsigned char bytes[kSlotSize];
  Encode16(value, bytes);
  if (file.WriteAt(offset, bytes, kSlotSize)) return 1;
  // A file made for the slot goes again with it.
  const ErrnoKept kept;
  if (!existed) {
    file.Close();
    DeleteFile(path);
  }
  return 0;
}

std::uint16_t ReadSlot(const char* fileName, const std::string& directory,
                       const ControlInfo& control, ConferenceSelector selector) {
  const auto slot = SlotOf(control, selector);
  if (!slot) return kNoSlotValue;
  const File file = OpenSlotFile(JoinPath(directory, fileName), control);
  if (!file) return kNoSlotValue;
  unsigned char bytes[kSlotSize];
  // A file that ends before the slot has recorded nothing there.
  if (file.ReadAt(*slot * kSlotSize, bytes, kSlotSize) != static_cast<long long>(kSlotSize))
    return 0;
  return Decode16(bytes);
}

std::optional<std::vector<std::uint16_t>> ReadSlotTable(const char* fileName,
                                                        const std::string& directory,
                                                        const ControlInfo& control) {
  const File file = OpenSlotFile(JoinPath(directory, fileName), control);
  if (!file) return std::nullopt;
  std::vector<std::uint16_t> values(SlotCount(control), 0);
  std::vector<unsigned char> bytes(values.size() * kSlotSize);
  DecodeValues(bytes, file.ReadAt(0, bytes.data(), bytes.size()), values);
  return values;
}

}  // namespace

std::optional<std::size_t> SlotOf(const ControlInfo& control, ConferenceSelector selector) {
  switch (selector) {
    case kBookmarksSelector:
      return 0;
    case kRepliesSelector:
      return 1;
    case kPersonalSelector:
      return 2;
    default:
      break;
  }
  if (selector < 0 || selector > 0xFFFF) return std::nullopt;
  const std::size_t position = FindConference(control, static_cast<std::uint16_t>(selector));
  if (position == 0) return std::nullopt;
  return kFixedSlots + position - 1;
}

std::string ReadFlagsFileName(const ControlInfo& control, ConferenceSelector selector) {
  switch (selector) {
    case kPersonalSelector:
      return "personal.RED";
    case kRepliesSelector:
      return "replies.RED";
    case kBookmarksSelector:
      return kBookmarkReadFlagsFile;
    default:
      break;
  }
  if (selector < 0 || selector > 0xFFFF) return std::string();
  const std::size_t position = FindConference(control, static_cast<std::uint16_t>(selector));
  if (position == 0) return std::string();
  char name[32];
  std::snprintf(name, sizeof name, "%03zu.RED", position);
  return name;
}

File CreateSlotFile(const std::string& path, std::uint16_t conferenceCount) {
  if (!WriteZeros(path, (static_cast<std::size_t>(conferenceCount) + kFixedSlots) * kSlotSize)) {
    return File();
  }
  return File::Open(path, OpenMode::Update);
}

int WriteLastRead(const std::string& directory, const ControlInfo& control,
                  ConferenceSelector selector, std::uint16_t value) {
  return WriteSlot(kLastReadFile, directory, control, selector, value);
}

std::uint16_t ReadLastRead(const std::string& directory, const ControlInfo& control,
                           ConferenceSelector selector) {
  return ReadSlot(kLastReadFile, directory, control, selector);
}

std::optional<std::vector<std::uint16_t>> ReadLastReadTable(const std::string& directory,
                                                            const ControlInfo& control) {
  return ReadSlotTable(kLastReadFile, directory, control);
}

int WriteReadCount(const std::string& directory, const ControlInfo& control,
                   ConferenceSelector selector, std::uint16_t value) {
  return WriteSlot(kReadCountFile, directory, control, selector, value);
}

std::uint16_t ReadReadCount(const std::string& directory, const ControlInfo& control,
                            ConferenceSelector selector) {
  return ReadSlot(kReadCountFile, directory, control, selector);
}

std::optional<std::vector<std::uint16_t>> ReadReadCountTable(const std::string& directory,
                                                             const ControlInfo& control) {
  return ReadSlotTable(kReadCountFile, directory, control);
}

bool ReadFlagsFile(const std::string& path, std::vector<std::uint16_t>& flags) {
  std::vector<unsigned char> bytes(flags.size() * kSlotSize);
  const File file = File::Open(path, OpenMode::Read);
  if (!file) {
    // Only a missing file is made afresh; one that exists is never truncated here.
    return !FileExists(path) && WriteZeros(path, bytes.size());
  }
  // A shorter file (the view has gained messages) leaves the rest unread.
  DecodeValues(bytes, file.ReadAt(0, bytes.data(), bytes.size()), flags);
  return true;
}

bool WriteFlagsFile(const std::string& path, const std::vector<std::uint16_t>& flags) {
  std::string bytes(flags.size() * kSlotSize, '\0');
  for (std::size_t i = 0; i < flags.size(); ++i) {
    Encode16(flags[i], reinterpret_cast<unsigned char*>(&bytes[i * kSlotSize]));
  }
  return ReplaceFileContents(path, bytes);
}

}  // namespace tavro
