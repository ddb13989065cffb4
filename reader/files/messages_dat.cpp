#include "reader/files/messages_dat.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "reader/files/line_ends.h"
#include "reader/platform/file_system.h"

namespace tavro {
namespace {

constexpr unsigned char kActiveMessage = 0xE1;
constexpr unsigned char kKilledMessage = 0xE2;
constexpr std::size_t kMaxCount = std::numeric_limits<std::uint16_t>::max();

// Header blocks near each other are read together: a system call costs
// about as much as copying several kilobytes, and a conference's messages
// usually lie in file order with short texts between them.
constexpr std::uint64_t kMaxGap = 8 * 1024;
constexpr std::uint64_t kMaxSpan = 1024 * 1024;

}  // namespace

void ReadHeaderBlocks(const File& file, const Index& index, std::vector<MessageHeader>& headers,
                      const std::function<bool(std::size_t, MessageHeader&)>& finish) {
  struct Wanted {
    std::uint64_t offset;
    std::size_t slot;
  };
  std::vector<Wanted> wanted;
  wanted.reserve(headers.size());
  for (std::size_t i = 0; i < headers.size(); ++i) {
    if (index[i].block >= 0) {
      wanted.push_back({static_cast<std::uint64_t>(index[i].block) * kBlockSize, i});
    }
  }
  const auto byOffset = [](const Wanted& a, const Wanted& b) { return a.offset < b.offset; };
  if (!std::is_sorted(wanted.begin(), wanted.end(), byOffset)) {
    std::stable_sort(wanted.begin(), wanted.end(), byOffset);
  }
  const std::optional<std::uint64_t> fileSize = file.Size();
  if (!fileSize) return;
  // The buffer grows to the longest span read, which the file bounds: a
  // small file needs no megabyte. Not zeroed: only bytes the read delivered
  // are copied out.
  std::unique_ptr<unsigned char[]> buffer;
  std::size_t capacity = 0;
  for (std::size_t first = 0; first < wanted.size();) {
    const std::uint64_t start = wanted[first].offset;
    if (start >= *fileSize) return;  // in offset order: no later block is in the file
    std::uint64_t end = start + kBlockSize;
    std::size_t last = first + 1;
    while (last < wanted.size() && wanted[last].offset <= end + kMaxGap &&
           wanted[last].offset + kBlockSize - start <= kMaxSpan) {
      end = std::max(end, wanted[last].offset + kBlockSize);
      ++last;
    }
    const auto length = static_cast<std::size_t>(std::min(end, *fileSize) - start);
    if (length > capacity) {
      capacity = static_cast<std::size_t>(
          std::min<std::uint64_t>(std::max(length, 2 * capacity), kMaxSpan));
      buffer.reset(new unsigned char[capacity]);
    }
    const long long n = file.ReadAt(start, buffer.get(), length);
    const std::uint64_t got = n > 0 ? static_cast<std::uint64_t>(n) : 0;
    for (std::size_t k = first; k < last; ++k) {
      const std::uint64_t at = wanted[k].offset - start;
      MessageHeader& slot = headers[wanted[k].slot];
      if (at + kBlockSize <= got) {
        std::memcpy(slot.bytes, buffer.get() + at, kBlockSize);  // fixed size: vector moves
      } else if (at < got) {
        std::memcpy(slot.bytes, buffer.get() + at, static_cast<std::size_t>(got - at));
      } else {
        continue;
      }
      if (!finish(wanted[k].slot, slot)) return;
    }
    first = last;
  }
}

void TrimNames(MessageHeader& h) {
  TrimField(h.bytes + header::kSubject);
  TrimField(h.bytes + header::kFrom);
  TrimField(h.bytes + header::kTo);
}

void FixConferenceBytes(MessageHeader& h) {
  if (h.bytes[header::kConference + 1] == ' ') h.bytes[header::kConference + 1] = 0;
}

void FinishMessageHeader(MessageHeader& h) {
  FixConferenceBytes(h);
  TrimNames(h);
}

std::size_t ReadHeaderBlock(const File& file, std::int32_t block, MessageHeader& h) {
  h = MessageHeader{};
  if (block < 0) return 0;
  const long long n =
      file.ReadAt(static_cast<std::uint64_t>(block) * kBlockSize, h.bytes, kBlockSize);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::uint16_t ReadHeaderList(const std::string& path, const Index* index,
                             std::vector<MessageHeader>& headers, void (*finish)(MessageHeader&)) {
  headers.clear();
  if (!index) return 0;
  const File file = File::Open(path, OpenMode::Read);
  if (!file) return 0;
  const std::uint16_t count = IndexCount(*index);
  if (count == 0) return 0;
  headers.resize(count);
  ReadHeaderBlocks(file, *index, headers, [finish](std::size_t, MessageHeader& h) {
    finish(h);
    return true;
  });
  return count;
}

unsigned StatedBlockCount(const MessageHeader& h) {
  const unsigned char* field = h.bytes + header::kBlocks;
  const std::size_t width = header::kBlocksWidth;
  std::size_t i = 0;
  while (i < width && field[i] == ' ') ++i;
  const std::size_t digitsFrom = i;
  unsigned value = 0;
  for (; i < width && field[i] >= '0' && field[i] <= '9'; ++i) {
    value = value * 10 + (field[i] - '0');
  }
  const bool hasDigits = i > digitsFrom;
  while (i < width && (field[i] == ' ' || field[i] == 0)) ++i;
  return hasDigits && i == width && value <= kMaxCount ? value : 0;
}

bool IsMessageHeader(const MessageHeader& h, std::int64_t block, std::uint64_t fileSize) {
  if (block < 1) return false;
  const std::uint64_t start = static_cast<std::uint64_t>(block) * kBlockSize;
  if (start + kBlockSize > fileSize) return false;
  const unsigned char active = h.bytes[header::kActive];
  if (active != kActiveMessage && active != kKilledMessage) return false;
  const unsigned blocks = StatedBlockCount(h);
  return blocks >= 1 && start + std::uint64_t{blocks - 1} * kBlockSize < fileSize;
}

std::optional<std::string> ReadStoredMessage(const File& file, const Index* index,
                                             std::uint16_t position, MessageHeader& h, bool utf8) {
  // ReadIndex keeps -1 for the terminator alone, so the entry at the
  // position tells whether the position lies before it.
  if (!index || position >= index->size() || (*index)[position].block == -1) return std::nullopt;
  if (!file) return std::nullopt;
  const std::int32_t block = (*index)[position].block;
  const std::size_t got = ReadHeaderBlock(file, block, h);

  const std::uint16_t blocks = HeaderBlockCount(h);
  const auto size = file.Size();
  if (got < kBlockSize || blocks < 2 || !size) return std::string();
  // The text is bounded by what the file holds after the header.
  const std::uint64_t start = static_cast<std::uint64_t>(block) * kBlockSize + kBlockSize;
  const std::uint64_t available = *size > start ? *size - start : 0;
  const auto length = static_cast<std::size_t>(
      std::min<std::uint64_t>(static_cast<std::uint64_t>(blocks - 1) * kBlockSize, available));
  std::string text(length, '\0');
  const long long n = file.ReadAt(start, text.data(), length);
  text.resize(n > 0 ? std::min(static_cast<std::size_t>(n), text.find('\0')) : 0);
  ReplaceLineEnds(text, utf8);
  return text;
}

std::string HeaderField(const MessageHeader& h, std::size_t offset, std::size_t width) {
  if (offset >= kBlockSize) return std::string();
  width = std::min(width, kBlockSize - offset);
  const char* start = reinterpret_cast<const char*>(h.bytes + offset);
  return std::string(start, strnlen(start, width));
}

std::uint16_t HeaderBlockCount(const MessageHeader& h) {
  // Left-justified decimal digits; anything else ends the number, and a
  // field that starts with no digit counts 0.
  std::size_t i = header::kBlocks;
  const std::size_t end = header::kBlocks + header::kBlocksWidth;
  while (i < end && h.bytes[i] == ' ') ++i;
  unsigned value = 0;
  for (; i < end && h.bytes[i] >= '0' && h.bytes[i] <= '9'; ++i) {
    value = value * 10 + (h.bytes[i] - '0');
  }
  return static_cast<std::uint16_t>(value);
}

std::uint16_t HeaderConference(const MessageHeader& h) {
  return static_cast<std::uint16_t>(h.bytes[header::kConference] | h.bytes[header::kConference + 1]
                                                                       << 8);
}

std::uint16_t ReadHeaders(const std::string& directory, const Index* index,
                          std::vector<MessageHeader>& headers) {
  return ReadHeaderList(JoinPath(directory, "Messages.Dat"), index, headers, FinishMessageHeader);
}

std::optional<std::string> ReadMessage(const std::string& directory, const Index* index,
                                       std::uint16_t position, MessageHeader& header, bool utf8) {
  return ReadMessage(File::Open(JoinPath(directory, "Messages.Dat"), OpenMode::Read), index,
                     position, header, utf8);
}

std::optional<std::string> ReadMessage(const File& messages, const Index* index,
                                       std::uint16_t position, MessageHeader& header, bool utf8) {
  std::optional<std::string> text = ReadStoredMessage(messages, index, position, header, utf8);
  if (text) FinishMessageHeader(header);
  return text;
}

void TrimField(unsigned char* field, std::size_t width) {
  if (width == 0) return;
  width = std::min(width, kBlockSize);
  // All `width` characters count: a name that fills its field keeps its
  // last letter, so a reply reaches the one it answers. A zero byte ends
  // the text as it stands, otherwise trailing blanks go. Only a terminator
  // inside the field is written, so the neighbours stay as they were; a
  // full field has none, and every reader bounds it by its width.
  const auto* zero = static_cast<const unsigned char*>(std::memchr(field, 0, width));
  std::size_t length = zero ? static_cast<std::size_t>(zero - field) : width;
  if (!zero) {
    // Eight blanks at a time first: every header of a list passes here
    // three times, and short names leave long runs of padding.
    while (length >= 8 && std::memcmp(field + length - 8, "        ", 8) == 0) length -= 8;
    while (length > 0 && field[length - 1] == ' ') --length;
  }
  if (length < width) field[length] = 0;
}

}  // namespace tavro
