// The conference index files (*.NDX): the BBS's, which give each message's
// block as a Microsoft binary format single, and the reader's own
// Replies.NDX and Bookmark.NDX, which give it as a 32-bit integer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reader/platform/file_system.h"

namespace tavro {

// A view of a BBS's messages: a conference number (0 and up) or one of
// these pseudo-conferences. Printed as an unsigned 16-bit number in keys.
using ConferenceSelector = int;
constexpr ConferenceSelector kPersonalSelector = -1;
constexpr ConferenceSelector kRepliesSelector = -2;
constexpr ConferenceSelector kBookmarksSelector = -3;
inline unsigned SelectorNumber(ConferenceSelector selector) {
  return static_cast<std::uint16_t>(selector);
}

// Whether the view's index file is one the BBS writes (a conference's or
// the personal one), with its blocks as floats, rather than the reader's own.
bool StoresFloatBlocks(ConferenceSelector selector);

#pragma pack(push, 1)
struct IndexEntry {
  std::int32_t block = 0;  // 0-based block index once read
  std::uint8_t extra = 0;
};
#pragma pack(pop)
static_assert(sizeof(IndexEntry) == 5, "index records are 5 bytes");

// An index in memory: its records followed by one entry whose block is -1.
// ReadIndex puts -1 nowhere else: a record that names no usable block (a
// float of zero or below, out of range or not finite; a negative stored
// integer) becomes kInvalidBlock, and the readers read nothing for it.
using Index = std::vector<IndexEntry>;
constexpr std::int32_t kInvalidBlock = -2;
// Number of entries before the terminator (at most 65535).
std::uint16_t IndexCount(const Index& index);

// "007.NDX", "1234.NDX", "Personal.NDX", "Replies.NDX", "Bookmark.NDX".
std::string IndexFileName(ConferenceSelector selector);

std::optional<Index> ReadIndex(const std::string& directory, ConferenceSelector selector);
// The same from an index file already open (nullopt when it is not).
std::optional<Index> ReadIndex(const File& file, ConferenceSelector selector);
std::uint16_t CountIndex(const std::string& directory, ConferenceSelector selector);

// The 5-byte record of the reader's own indexes (Replies.NDX, Bookmark.NDX):
// the block as a 32-bit little-endian integer, then the extra byte.
std::string IndexRecord(const IndexEntry& entry);
// Appends the entry's record to the index file at `path` and syncs it. A
// torn last record is cut off first, so that the new one lands on a record
// boundary. On failure the file is as it was, apart from such a torn tail,
// and a file made for the record is gone again; a record whose sync failed
// but that cannot be taken back counts as appended (true).
bool AppendIndexRecord(const std::string& path, const IndexEntry& entry);

// Microsoft binary format single in `field` to an integer, written back over
// the four bytes; returns it. Values outside the 32-bit range, and those that
// are not finite, give 0.
std::int32_t MbfToLong(unsigned char* field);
// The inverse, for writers of test and demo packets.
void LongToMbf(std::int32_t value, unsigned char* field);

}  // namespace tavro
