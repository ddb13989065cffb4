/*
 * Turns index files into in-memory lists of message blocks, and single entries back into records
 * on disk. Reading picks the file name from the selector, cuts the bytes into 5-byte records,
 * decodes each block as a float or an integer by the selector, and closes the list with a -1 entry
 * that IndexCount stops at. Writing covers the integer form: AppendIndexRecord encodes with
 * IndexRecord, then cuts, writes and syncs in that order.
 */
#include "reader/files/index_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "reader/platform/file_system.h"

namespace tavro {
namespace {

constexpr std::size_t kRecordSize = sizeof(IndexEntry);
// Keeps counts within the 16-bit return type of IndexCount and CountIndex.
constexpr std::size_t kMaxCount = std::numeric_limits<std::uint16_t>::max();

}  // namespace

// A new pseudo-conference counts as a float index unless it is excluded here.
bool StoresFloatBlocks(ConferenceSelector selector) {
  return selector != kRepliesSelector && selector != kBookmarksSelector;
}

std::uint16_t IndexCount(const Index& index) {
  const std::size_t limit = std::min(index.size(), kMaxCount);
  // Entries with kInvalidBlock are counted too, so positions still match the records in the file.
  std::size_t count = 0;
  while (count < limit && index[count].block != -1) ++count;
  return static_cast<std::uint16_t>(count);
}

std::string IndexFileName(ConferenceSelector selector) {
  switch (selector) {
    case kPersonalSelector:
      return "Personal.NDX";
    case kRepliesSelector:
      return "Replies.NDX";
    case kBookmarksSelector:
      return "Bookmark.NDX";
    default:
      break;
  }
  char name[16];
  // Three digits is a minimum width, and the largest number, 65535, still fits the buffer.
  std::snprintf(name, sizeof name, "%03u.NDX", SelectorNumber(selector));
  return name;
}

std::optional<Index> ReadIndex(const File& file, ConferenceSelector selector) {
  if (!file) return std::nullopt;
  const auto size = file.Size();
  if (!size) return std::nullopt;
  // The count is 16-bit: a longer file is read up to 65535 records rather
  // than wrapping to a handful.
  const auto wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(*size / kRecordSize, kMaxCount));
  std::vector<unsigned char> records(wanted * kRecordSize);
  const long long n = file.ReadAt(0, records.data(), records.size());
  // Drops a partial record at the end: 13 bytes read give 2 records.
  const std::size_t count = n > 0 ? static_cast<std::size_t>(n) / kRecordSize : 0;
  Index index(count + 1);
  const bool fromFloat = StoresFloatBlocks(selector);
  for (std::size_t i = 0; i < count; ++i) {
    // Not const, because MbfToLong overwrites the first four bytes; the extra byte at 4 is left
    // alone.
    unsigned char* record = records.data() + i * kRecordSize;
    std::int32_t block;
    if (fromFloat) {
      const std::int32_t number = MbfToLong(record);
      // Stored floats count blocks from 1, so 2.0 becomes block 1.
      block = number > 0 ? number - 1 : kInvalidBlock;
    } else {
      block =
          static_cast<std::int32_t>(static_cast<std::uint32_t>(record[0]) | record[1] << 8 |
                                    record[2] << 16 | static_cast<std::uint32_t>(record[3]) << 24);
    }
    // A stored integer of -1 would otherwise pass for the terminator and hide the records after
    // it.
    index[i].block = block >= 0 ? block : kInvalidBlock;
    index[i].extra = record[4];
  }
  index[count] = IndexEntry{-1, 0};
  return index;
}

std::optional<Index> ReadIndex(const std::string& directory, ConferenceSelector selector) {
  return ReadIndex(File::Open(JoinPath(directory, IndexFileName(selector)), OpenMode::Read),
                   selector);
}

std::uint16_t CountIndex(const std::string& directory, ConferenceSelector selector) {
  // Goes by the file size without reading records, so unusable blocks count as well.
  const auto size = FileSize(JoinPath(directory, IndexFileName(selector)));
  if (!size) return 0;
  return static_cast<std::uint16_t>(std::min<std::uint64_t>(*size / kRecordSize, kMaxCount));
}

std::string IndexRecord(const IndexEntry& entry) {
  std::string record;
  // Unsigned, so that shifting a negative block is well defined; 258 is written as 02 01 00 00.
  const auto block = static_cast<std::uint32_t>(entry.block);
  for (int shift = 0; shift < 32; shift += 8) record += static_cast<char>(block >> shift & 0xFF);
  return record + static_cast<char>(entry.extra);
}

bool AppendIndexRecord(const std::string& path, const IndexEntry& entry) {
  const bool existed = FileExists(path);
  File index = File::Open(path, OpenMode::Append);
  if (!index) return false;
  const auto size = index.Size();
  const std::uint64_t aligned = size ? *size / kRecordSize * kRecordSize : 0;
  const std::string record = IndexRecord(entry);
  // The cut must precede the write: with 12 bytes present, the file shrinks to 10 and the record
  // starts there.
  const bool written = size && (aligned == *size || index.Truncate(aligned)) &&
                       index.Write(record.data(), record.size());
  if (written && index.Sync()) {
    // A new file's name lives in its directory, which needs a sync of its own.
    if (!existed) SyncDirectoryOf(path);
    return true;
  }
  // Part of a record written before the failure (a full disk) goes again;
  // what cannot go is cut away at the next start. A whole record whose sync
  // failed and that cannot go is there for every reader: it counts as
  // written, so that adding it again does not add it twice.
  const ErrnoKept kept;
  if (existed) {
    if (!index.Truncate(aligned) && written) return true;
  } else {
    index.Close();
    DeleteFile(path);
  }
  return false;
}

std::int32_t MbfToLong(unsigned char* field) {
  std::int32_t result = 0;
  // Exponent byte 0 is the format's zero, whatever the mantissa holds.
  if (field[3] != 0) {
    // The exponent bias differs by 2 from IEEE: bytes 00 00 00 81 give 127, which is 1.0. Exponent
    // byte 1 wraps to 255, which is not finite and ends as 0.
    const unsigned e = (field[3] - 2u) & 0xFFu;
    const unsigned sign = field[2] >> 7;
    const unsigned char ieee[4] = {field[0], field[1],
                                   static_cast<unsigned char>((field[2] & 0x7F) | (e & 1) << 7),
                                   static_cast<unsigned char>(sign << 7 | e >> 1)};
    std::uint32_t bits = static_cast<std::uint32_t>(ieee[0]) | ieee[1] << 8 | ieee[2] << 16 |
                         static_cast<std::uint32_t>(ieee[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    // Converting a float outside the int range is undefined: check first.
    if (std::isfinite(value) && value >= -2147483648.0f && value < 2147483648.0f) {
      // The fraction is dropped toward zero: 2.5 gives 2.
      result = static_cast<std::int32_t>(value);
    }
  }
  std::memcpy(field, &result, sizeof result);
  return result;
}

void LongToMbf(std::int32_t value, unsigned char* field) {
  std::memset(field, 0, 4);
  if (value == 0) return;
  // A float holds 24 significant bits, so larger values may be rounded: 16777217 is stored as
  // 16777216.
  const float single = static_cast<float>(value);
  std::uint32_t bits;
  std::memcpy(&bits, &single, sizeof bits);
  const unsigned exponent = (bits >> 23) & 0xFF;
  field[0] = static_cast<unsigned char>(bits);
  field[1] = static_cast<unsigned char>(bits >> 8);
  // The sign takes the top bit here, where IEEE keeps the exponent's lowest bit.
  field[2] = static_cast<unsigned char>(((bits >> 16) & 0x7F) | (bits >> 31) << 7);
  field[3] = static_cast<unsigned char>(exponent + 2);
}

}  // namespace tavro
