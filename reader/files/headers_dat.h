// HEADERS.DAT: the whole header of each message of Messages.Dat, which some
// BBSes put beside it. A text file of sections: a line "[2a80]" names the
// header that starts 0x2a80 bytes into Messages.Dat, and the "Key: value"
// lines after it give that message's fields, e.g.
//
//   [2a80]
//   Utf8:          true
//   Message-ID:    <61A3F1C2.5.general@lakeside>
//   In-Reply-To:   <61A3E012.4.general@lakeside>
//   WhenWritten:   20211128101530-0800 41e0
//   Sender:        Marguerite van der Hoeven-Castellano
//   To:            All
//   Subject:       Re: the picnic at the lake, and who brings what this year
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro {

// One section. The views point into the HeadersDat it came from and live as
// long as it does; a key the section does not have is empty.
struct HeadersDatEntry {
  std::uint64_t headerOffset = 0;  // of the message's header in Messages.Dat
  std::string_view sender;
  std::string_view to;
  std::string_view subject;
  std::string_view messageId;    // "Message-ID"
  std::string_view inReplyTo;    // "In-Reply-To": the id of the message answered
  std::string_view whenWritten;  // an ISO 8601 date and time, then the BBS's zone code
  std::string_view whenImported;
  std::string_view tags;
  bool utf8 = false;  // "Utf8": header fields and text are UTF-8, not CP437
};

// Minutes east of UTC that an ISO 8601 time ends with ("Z", "+hh", "+hhmm",
// "+hh:mm", or "-" for the west), read from the first word of `when`;
// nullopt when it ends with none or it is out of range.
std::optional<int> ZoneMinutes(std::string_view when);

// Limits against a damaged or hostile file: a line longer than
// kMaxHeadersDatLine is left out and ends the section it is in (it may have
// been the next section's name), sections past `maxSections` are not read,
// and the file entry reads at most kMaxHeadersDatBytesPerSection bytes for
// each message (kMinHeadersDatBytes at least).
constexpr std::size_t kMaxHeadersDatLine = 4096;
constexpr std::size_t kMaxHeadersDatBytesPerSection = 4096;
constexpr std::size_t kMinHeadersDatBytes = 65536;

class HeadersDat {
 public:
  HeadersDat() = default;
  HeadersDat(HeadersDat&&) = default;
  HeadersDat& operator=(HeadersDat&&) = default;
  HeadersDat(const HeadersDat&) = delete;
  HeadersDat& operator=(const HeadersDat&) = delete;

  // The section of the header that starts `headerOffset` bytes into
  // Messages.Dat, or nullptr. A binary search.
  const HeadersDatEntry* Find(std::uint64_t headerOffset) const;
  std::size_t Count() const { return entries_.size(); }
  const std::vector<HeadersDatEntry>& Entries() const { return entries_; }
  // Takes over the sections of `later`, read from the rest of the same
  // file: a repeated offset keeps this one's section; past `maxSections`
  // the highest offsets go.
  void Append(HeadersDat&& later, std::size_t maxSections);

 private:
  friend class HeadersDatParser;
  // Values are kept in blocks that never move, so the entries' views stay
  // valid while more are added and when the whole is moved.
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t blockUsed_ = 0;
  std::vector<HeadersDatEntry> entries_;  // by header offset, one for each
};

// Reads HEADERS.DAT in pieces, in one pass, keeping only the sections of
// headers that can exist in a Messages.Dat of `messagesSize` bytes (a
// multiple of 128 past the first block, the whole header inside the file)
// and the keys above. A section whose offset repeats one read before is
// left out, and so are the keys that repeat within a section after their
// first. A line ends at a line feed; a carriage return before it, and blanks
// around keys and values, are left out; keys are matched ignoring case,
// ":" or "=" ends them; lines starting with ";" are comments. Values are
// kept byte for byte; where they stand for a header's field, LongFieldFits
// judges them.
class HeadersDatParser {
 public:
  // `fileSize`, when known, sizes the table once instead of as it grows.
  HeadersDatParser(std::uint64_t messagesSize, std::size_t maxSections, std::uint64_t fileSize = 0);
  void Feed(std::string_view bytes);
  // True once a section past `maxSections` was met: the rest is not read.
  bool Full() const { return full_; }
  // The sections read; the parser is spent. `ended`: the bytes fed end where
  // the file does, so a last line without a line feed is read too; false
  // when the reading stopped short and that line is cut.
  HeadersDat Finish(bool ended = true);

 private:
  void Line(std::string_view line);
  void Section(std::string_view name);
  void Key(std::string_view line);
  std::string_view Keep(std::string_view value);

  std::uint64_t messagesSize_;
  std::size_t maxSections_;
  HeadersDat result_;
  std::string partial_;        // a line split between two pieces
  bool skippingLine_ = false;  // inside a line longer than the limit
  bool inSection_ = false;     // keys go to the last entry
  bool sorted_ = true;
  bool full_ = false;
  unsigned seenKeys_ = 0;  // of the current section, one bit per key
};

// The sections of `bytes`, read as HeadersDatParser reads them.
HeadersDat ParseHeadersDat(std::string_view bytes, std::uint64_t messagesSize,
                           std::size_t maxSections);

// HEADERS.DAT of the BBS directory (name case ignored), for a Messages.Dat
// of `messagesSize` bytes holding `messageCount` messages: nullopt when the
// file is missing or cannot be read. Reads no more than the limits above
// allow, in pieces of a fixed size (a large file in up to four parts at once).
std::optional<HeadersDat> ReadHeadersDat(const std::string& directory, std::uint64_t messagesSize,
                                         std::size_t messageCount);

}  // namespace tavro
