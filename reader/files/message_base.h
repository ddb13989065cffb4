// Messages.Dat, the conference index files and the reader's own indexes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "reader/platform/file_system.h"

namespace tavro {

constexpr std::size_t kBlockSize = 128;

// A view of a BBS's messages: a conference number (0 and up) or one of
// these pseudo-conferences. Printed as an unsigned 16-bit number in keys.
using ConferenceSelector = int;
constexpr ConferenceSelector kPersonalSelector = -1;
constexpr ConferenceSelector kRepliesSelector = -2;
constexpr ConferenceSelector kBookmarksSelector = -3;
inline unsigned SelectorNumber(ConferenceSelector selector) {
  return static_cast<std::uint16_t>(selector);
}

// The 128-byte QWK message header, as stored in Messages.Dat and in the
// reply file. Text fields are blank-padded; after reading, To, From and
// Subject are zero-terminated inside their 25 bytes.
struct MessageHeader {
  unsigned char bytes[kBlockSize] = {};
};
static_assert(sizeof(MessageHeader) == kBlockSize, "header is one block");

namespace header {
constexpr std::size_t kStatus = 0;
constexpr std::size_t kNumber = 1, kNumberWidth = 7;
constexpr std::size_t kDate = 8, kDateWidth = 8;
constexpr std::size_t kTime = 16, kTimeWidth = 5;
constexpr std::size_t kTo = 21, kFrom = 46, kSubject = 71, kNameWidth = 25;
constexpr std::size_t kPassword = 96, kPasswordWidth = 12;
constexpr std::size_t kReference = 108, kReferenceWidth = 8;
constexpr std::size_t kBlocks = 116, kBlocksWidth = 6;
constexpr std::size_t kActive = 122;
constexpr std::size_t kConference = 123;
constexpr std::size_t kLogicalNumber = 125;
constexpr std::size_t kNetworkTag = 127;
}  // namespace header

// The bytes of a field up to its first zero byte (no trimming).
std::string HeaderField(const MessageHeader& h, std::size_t offset, std::size_t width);
// The block count of bytes 116-121 read as a decimal number, in 16 bits.
std::uint16_t HeaderBlockCount(const MessageHeader& h);
// A blank high conference byte means a one-byte number: made 0, as the
// readers take it.
void FixConferenceBytes(MessageHeader& h);
// The conference number of bytes 123-124, little-endian.
std::uint16_t HeaderConference(const MessageHeader& h);

// Whether `h`, as read from `block` of a Messages.Dat of `fileSize` bytes, is
// a message header: an active or killed message whose stated block count
// (decimal, 1 to 65535, blank-padded) keeps it inside the file. Block 0 is
// the packet's own text. The message's last block may be cut short: the
// text readers stop at the end of the file.
bool IsMessageHeader(const MessageHeader& h, std::int64_t block, std::uint64_t fileSize);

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

// Largest view the reader takes on: the header loader refuses a longer
// index, and a view made from Messages.Dat itself ends there.
constexpr std::uint16_t kMaxLoadedMessages = 65000;

// The index a reading window starts from: ReadIndex's, except that a
// conference or the personal view without an index file gets an empty one,
// which ReadViewHeaders fills from Messages.Dat.
std::optional<Index> ReadViewIndex(const std::string& directory, ConferenceSelector selector);

// The headers of a conference view or the personal view. The view's index
// is used as it is when every entry names a header of the view: a block
// whose active byte is 0xE1 or 0xE2 and whose block count (decimal, 1 to
// 65535, blank-padded) keeps the message inside Messages.Dat; for a
// conference also one of that conference's number; and no entry repeats.
// Otherwise (an empty index included) the view is the messages of one scan
// of Messages.Dat that follows the headers by their block counts: the
// conference's, or those addressed to `userName` (ignoring case) for the
// personal view, in file order, at most kMaxLoadedMessages of them.
struct ViewHeaders {
  std::vector<MessageHeader> headers;  // in view order, finished as ReadHeaders does
  std::optional<Index> scannedIndex;   // the view's index when the scan made it
};
ViewHeaders ReadViewHeaders(const std::string& directory, ConferenceSelector selector,
                            const std::string& userName, const Index& index);

// Every header of Messages.Dat that the scan of ReadViewHeaders finds, kept
// small, so that the conference list counts all its views with one scan.
struct SurveyedHeader {
  std::int32_t block = 0;
  std::uint16_t conference = 0;
  bool toUser = false;
};
struct MessageSurvey {
  std::uint64_t fileSize = 0;           // of Messages.Dat; 0 when it cannot be read
  std::vector<SurveyedHeader> headers;  // in file order
  // What views without a sound index are made of, counted once for all:
  // each conference's headers and those to the user, at most
  // kMaxLoadedMessages.
  std::unordered_map<std::uint16_t, std::uint16_t> conferenceHeaders;
  std::uint16_t userHeaders = 0;
  // The directory's index files by their names in upper case, listed once,
  // so that no view looks for a missing index by reading the directory.
  std::unordered_map<std::string, std::string> indexFiles;
};
MessageSurvey SurveyMessages(const std::string& directory, const std::string& userName);

// How many messages a reading window of the view shows: for the replies and
// the bookmarks their records; for a conference or the personal view what
// ReadViewHeaders decides, from the survey and the index file.
std::uint16_t CountViewMessages(const std::string& directory, ConferenceSelector selector,
                                const MessageSurvey& survey);

// `headers` holds the returned number of headers (none when 0). An entry
// whose block is invalid or past the end of the file gives a zero header.
std::uint16_t ReadHeaders(const std::string& directory, const Index* index,
                          std::vector<MessageHeader>& headers);
std::uint16_t ReadReplyHeaders(const std::string& directory, const Index* index,
                               std::vector<MessageHeader>& headers, const std::string& bbsId);

// The message's header into `header` and its text (its line-ending 0xE3
// bytes turned into line feeds, see IsLineEndAt; up to the first zero
// byte), or nullopt when the index is null, the entry at the position is the
// terminator or lies past the vector's end, or the file cannot be opened.
// The text is what the file holds of the header's block count: empty for a
// count of 0, blank or not a number, cut short at the end of the file.
// `utf8`: the message's HEADERS.DAT section says its text is UTF-8.
std::optional<std::string> ReadMessage(const std::string& directory, const Index* index,
                                       std::uint16_t position, MessageHeader& header,
                                       bool utf8 = false);
// The same from a Messages.Dat the caller keeps open while it reads many
// messages in a row.
std::optional<std::string> ReadMessage(const File& messages, const Index* index,
                                       std::uint16_t position, MessageHeader& header,
                                       bool utf8 = false);
std::optional<std::string> ReadReply(const std::string& directory, const Index* index,
                                     std::uint16_t position, MessageHeader& header,
                                     const std::string& bbsId);
// The same from a reply file the caller keeps open.
std::optional<std::string> ReadReply(const File& replies, const Index* index,
                                     std::uint16_t position, MessageHeader& header);

// Microsoft binary format single in `field` to an integer, written back over
// the four bytes; returns it. Values outside the 32-bit range, and those that
// are not finite, give 0.
std::int32_t MbfToLong(unsigned char* field);
// The inverse, for writers of test and demo packets.
void LongToMbf(std::int32_t value, unsigned char* field);

// Blank-padded field of `width` bytes into a string of at most `width`
// characters, in place: terminated by a zero byte when shorter, bounded by
// the width when full.
void TrimField(unsigned char* field, std::size_t width = header::kNameWidth);

}  // namespace tavro
