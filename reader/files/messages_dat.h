// Messages.Dat: the packet's messages, each a 128-byte header block
// followed by its text blocks, and the headers' fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "reader/files/index_files.h"
#include "reader/platform/file_system.h"

namespace tavro {

constexpr std::size_t kBlockSize = 128;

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

// The block count a header must state to be one: decimal digits, padded
// with blanks (a zero byte may end the field); 0 for anything else and for
// counts beyond the 16 bits the text readers take.
unsigned StatedBlockCount(const MessageHeader& h);

// Blank-padded field of `width` bytes into a string of at most `width`
// characters, in place: terminated by a zero byte when shorter, bounded by
// the width when full.
void TrimField(unsigned char* field, std::size_t width = header::kNameWidth);
// To, From and Subject trimmed for display.
void TrimNames(MessageHeader& h);
// A Messages.Dat header as the reader shows it: the conference bytes fixed,
// the names trimmed.
void FinishMessageHeader(MessageHeader& h);

// Reads the header block `block` of `file` into `h` (zeroed first); an
// invalid block or one past the end leaves zero bytes. The number of bytes
// read.
std::size_t ReadHeaderBlock(const File& file, std::int32_t block, MessageHeader& h);
// Fills headers[i] (zeroed by the caller) with the block of index entry i,
// as ReadHeaderBlock would, with few reads, and calls finish(i, headers[i])
// on each one it fills while it is still in the cache (a zero header needs
// no finishing). The reading stops when finish returns false.
void ReadHeaderBlocks(const File& file, const Index& index, std::vector<MessageHeader>& headers,
                      const std::function<bool(std::size_t, MessageHeader&)>& finish);
// The headers the index names in the message file at `path`, each passed
// to `finish`, into `headers`; their number (none when 0).
std::uint16_t ReadHeaderList(const std::string& path, const Index* index,
                             std::vector<MessageHeader>& headers, void (*finish)(MessageHeader&));
// The header at the index position into `header`, as stored, and the text
// that follows it, as ReadMessage reads it from a message file of the QWK
// layout.
std::optional<std::string> ReadStoredMessage(const File& file, const Index* index,
                                             std::uint16_t position, MessageHeader& header,
                                             bool utf8);

// `headers` holds the returned number of headers (none when 0). An entry
// whose block is invalid or past the end of the file gives a zero header.
std::uint16_t ReadHeaders(const std::string& directory, const Index* index,
                          std::vector<MessageHeader>& headers);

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

}  // namespace tavro
