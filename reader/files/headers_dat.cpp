#include "reader/files/headers_dat.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

#include "reader/files/control_file.h"
#include "reader/files/messages_dat.h"
#include "reader/platform/file_system.h"

namespace tavro {
namespace {

// Values are short; a block holds many, and a value never spans two.
constexpr std::size_t kValueBlockSize = 65536;
// Keep opens a fresh block when a value does not fit and does not check again, so a longer value
// would overrun it.
static_assert(kMaxHeadersDatLine <= kValueBlockSize, "a value fits a block");

// Bytes per read, and also how far past the middle SplitPoint looks for a section.
constexpr std::size_t kReadPiece = 65536;

// Ties a key's spelling to the entry member it fills, so Key handles the text keys in one loop.
struct TextKey {
  std::string_view name;
  std::string_view HeadersDatEntry::*field;
};
// An entry's index is also its bit in seenKeys_, so the table must stay shorter than an unsigned
// has bits.
constexpr TextKey kTextKeys[] = {
    {"Sender", &HeadersDatEntry::sender},
    {"To", &HeadersDatEntry::to},
    {"Subject", &HeadersDatEntry::subject},
    {"Message-ID", &HeadersDatEntry::messageId},
    {"In-Reply-To", &HeadersDatEntry::inReplyTo},
    {"WhenWritten", &HeadersDatEntry::whenWritten},
    {"WhenImported", &HeadersDatEntry::whenImported},
    {"Tags", &HeadersDatEntry::tags},
};
constexpr std::string_view kUtf8Key = "Utf8";
// The first bit after those of the text keys: the 8 entries use bits 0 to 7, which leaves bit 8,
// or 256.
constexpr unsigned kUtf8Bit = 1u << (sizeof kTextKeys / sizeof kTextKeys[0]);

bool Blank(char c) { return c == ' ' || c == '\t'; }

// Only spaces and tabs go. The result views the caller's bytes and lives no longer than they do.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
  return text;
}

// ASCII letters only: the keys are ASCII, and this runs for every line.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;  // as the BBS spells them, mostly
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// "true", "yes", "on" or a number other than 0, as the BBS's own reader of
// these files takes them.
bool TrueValue(std::string_view value) {
  if (SameIgnoringCase(value, "true") || SameIgnoringCase(value, "yes") ||
      SameIgnoringCase(value, "on")) {
    return true;
  }
  if (value.empty()) return false;
  // The digits are checked one by one instead of converted, so a long number cannot overflow. "10"
  // and "-1" are true; "00", "1x" and a lone sign are false.
  std::size_t i = value[0] == '-' || value[0] == '+' ? 1 : 0;
  if (i == value.size()) return false;
  bool nonZero = false;
  for (; i < value.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(value[i]))) return false;
    nonZero = nonZero || value[i] != '0';
  }
  return nonZero;
}

// The offset a section name "[2a80]" gives, or nullopt.
std::optional<std::uint64_t> SectionOffset(std::string_view line) {
  if (line.size() < 3 || line.front() != '[' || line.back() != ']') return std::nullopt;
  std::string_view digits = Trim(line.substr(1, line.size() - 2));
  // A bare "0x" keeps its "x" and is refused below as a non-digit.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
  }
  // Sixteen hex digits fill 64 bits exactly, so the shifts below lose nothing. Leading zeros count
  // towards the sixteen.
  if (digits.empty() || digits.size() > 16) return std::nullopt;
  std::uint64_t offset = 0;
  for (const char c : digits) {
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : std::isxdigit(static_cast<unsigned char>(c))
                          ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                          : -1;
    if (digit < 0) return std::nullopt;
    // "2a80" grows as 0x2, 0x2a, 0x2a8, 0x2a80, which is 10880.
    offset = offset << 4 | static_cast<unsigned>(digit);
  }
  return offset;
}

// Sections by offset, the first of each offset kept, as in file order.
void SortAndKeepFirst(std::vector<HeadersDatEntry>& entries) {
  // std::unique keeps the first of each run of equals, and only a stable sort makes that the
  // earliest section in the file.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const HeadersDatEntry& a, const HeadersDatEntry& b) {
                     return a.headerOffset < b.headerOffset;
                   });
  entries.erase(std::unique(entries.begin(), entries.end(),
                            [](const HeadersDatEntry& a, const HeadersDatEntry& b) {
                              return a.headerOffset == b.headerOffset;
                            }),
                entries.end());
}

}  // namespace

// Gives the zone at the end of a timestamp in minutes east of UTC, or nullopt when there is no
// time or no readable zone. "20211128T153000-0500" gives -300.
std::optional<int> ZoneMinutes(std::string_view when) {
  when = Trim(when);
  // find gives npos for a blank that is absent, so the minimum is the first blank of either kind,
  // or npos, which keeps the whole text.
  when = when.substr(0, std::min(when.find(' '), when.find('\t')));
  // The zone follows a time: a "T" before it, or the basic form's
  // yyyymmddhhmm; a date alone ("2021-11-28") has none.
  const auto hasTime = [&when](std::size_t zoneStart) {
    if (when.substr(0, zoneStart).find_first_of("Tt") != std::string_view::npos) return true;
    // In "2021-11-28" the last "-" stands at index 7, short of 12, so "28" is not taken for a
    // zone.
    if (zoneStart < 12) return false;
    return std::all_of(when.begin(), when.begin() + 12,
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  };
  if (!when.empty() && (when.back() == 'Z' || when.back() == 'z')) {
    return hasTime(when.size() - 1) ? std::optional<int>(0) : std::nullopt;
  }
  // Walks back from the end over digits and colons; the character it stops behind must be a sign.
  // A text of digits alone runs down to 0 and has no zone.
  std::size_t sign = when.size();
  while (sign > 0 &&
         (std::isdigit(static_cast<unsigned char>(when[sign - 1])) || when[sign - 1] == ':')) {
    --sign;
  }
  if (sign == 0 || (when[sign - 1] != '+' && when[sign - 1] != '-')) return std::nullopt;
  std::string_view zone = when.substr(sign);
  // From here on this is the index of the sign character itself, which hasTime and the last line
  // rely on.
  --sign;
  if (!hasTime(sign)) return std::nullopt;
  std::string digits;
  // The forms "05:30", "0530" and "05" all become four digits, here "0530", "0530" and "0500".
  if (zone.size() == 5 && zone[2] == ':') {
    digits = std::string(zone.substr(0, 2)) + std::string(zone.substr(3));
  } else if (zone.find(':') == std::string_view::npos && (zone.size() == 2 || zone.size() == 4)) {
    digits = std::string(zone) + (zone.size() == 2 ? "00" : "");
  } else {
    return std::nullopt;
  }
  // A second colon, as in "0::00", passes the length test above and is caught here, before the
  // characters are used as digits.
  if (!std::all_of(digits.begin(), digits.end(),
                   [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    return std::nullopt;
  }
  const int hours = (digits[0] - '0') * 10 + (digits[1] - '0');
  const int minutes = (digits[2] - '0') * 10 + (digits[3] - '0');
  // Zones in use reach +14:00, so larger hours are refused. "0530" comes to 5 * 60 + 30 = 330
  // minutes.
  if (hours > 14 || minutes >= 60) return std::nullopt;
  const int total = hours * 60 + minutes;
  return when[sign] == '-' ? -total : total;
}

// Relies on entries sorted by offset, which Finish and Append establish. The pointer holds until
// the HeadersDat is changed or destroyed.
const HeadersDatEntry* HeadersDat::Find(std::uint64_t headerOffset) const {
  const auto found = std::lower_bound(entries_.begin(), entries_.end(), headerOffset,
                                      [](const HeadersDatEntry& entry, std::uint64_t offset) {
                                        return entry.headerOffset < offset;
                                      });
  return found != entries_.end() && found->headerOffset == headerOffset ? &*found : nullptr;
}

HeadersDatParser::HeadersDatParser(std::uint64_t messagesSize, std::size_t maxSections,
                                   std::uint64_t fileSize)
    : messagesSize_(messagesSize), maxSections_(maxSections) {
  // A section of a real file takes a hundred bytes or more; the hint never
  // reserves more than the sections allowed.
  constexpr std::uint64_t kSmallSection = 100;
  // Only a reservation: a file of 50000 bytes makes room for at most 500 entries, and more still
  // fit by growing.
  result_.entries_.reserve(
      static_cast<std::size_t>(std::min<std::uint64_t>(maxSections, fileSize / kSmallSection)));
}

// Pieces may be cut anywhere, even inside a line: an unfinished line waits in partial_ for the
// next call. Once the parser is full, the remaining bytes are ignored.
void HeadersDatParser::Feed(std::string_view bytes) {
  std::size_t position = 0;
  while (position < bytes.size() && !Full()) {
    const void* found = std::memchr(bytes.data() + position, '\n', bytes.size() - position);
    const std::size_t end =
        found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data())
              : bytes.size();
    const std::string_view piece = bytes.substr(position, end - position);
    position = found ? end + 1 : bytes.size();
    // The rest of an overlong line is dropped up to its line feed, which may come several pieces
    // later.
    if (skippingLine_) {
      skippingLine_ = !found;
      continue;
    }
    // One byte over the limit for the carriage return before a line feed.
    if (partial_.size() + piece.size() > kMaxHeadersDatLine + 1) {
      partial_.clear();
      // The overlong line may have been a section name, so the keys after it must not go to the
      // previous entry.
      inSection_ = false;
      skippingLine_ = !found;
    } else if (!found) {
      partial_.append(piece);
    } else if (!partial_.empty()) {
      partial_.append(piece);
      Line(partial_);
      // Clearing is possible at once because Key stores its values through Keep, not as views of
      // this buffer.
      partial_.clear();
    } else {
      Line(piece);
    }
  }
}

HeadersDat HeadersDatParser::Finish(bool ended) {
  // `ended` says whether leftover bytes without a line feed form a whole line; if false they are a
  // cut line and are dropped.
  if (ended && !skippingLine_ && !partial_.empty() && !Full()) Line(partial_);
  partial_.clear();
  auto& entries = result_.entries_;
  // Section skips a repeat of the previous offset, so a list that never stepped back is already
  // strictly ascending and needs no sort.
  if (!sorted_) SortAndKeepFirst(entries);
  return std::move(result_);
}

void HeadersDatParser::Line(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // Feed lets one byte over the limit through; if that byte was no carriage return, the line is
  // refused here.
  if (line.size() > kMaxHeadersDatLine) {
    inSection_ = false;
    return;
  }
  line = Trim(line);
  if (line.empty() || line.front() == ';') return;
  if (line.front() == '[') {
    Section(line);
  } else if (inSection_) {
    Key(line);
  }
}

void HeadersDatParser::Section(std::string_view name) {
  // Closing the section first means that each refusal below also drops the keys that follow.
  inSection_ = false;
  const std::optional<std::uint64_t> offset = SectionOffset(name);
  // The offset must lie on a block boundary, past the first block, with a whole block left behind
  // it: ten blocks allow blocks 1 to 9, counted from 0. The size is tested before the subtraction,
  // which would otherwise wrap around.
  if (!offset || *offset % kBlockSize != 0 || *offset < kBlockSize || messagesSize_ < kBlockSize ||
      *offset > messagesSize_ - kBlockSize) {
    return;
  }
  auto& entries = result_.entries_;
  if (entries.size() >= maxSections_) {
    // Makes Feed and FeedRange stop early instead of going through the rest of the file.
    full_ = true;
    return;
  }
  if (!entries.empty()) {
    // The first of two adjacent sections with one offset wins; a repeat further back clears
    // sorted_ and is removed by SortAndKeepFirst.
    if (entries.back().headerOffset == *offset) return;
    if (entries.back().headerOffset > *offset) sorted_ = false;
  }
  HeadersDatEntry entry;
  entry.headerOffset = *offset;
  entries.push_back(entry);
  inSection_ = true;
  seenKeys_ = 0;
}

void HeadersDatParser::Key(std::string_view line) {
  const void* colon = std::memchr(line.data(), ':', line.size());
  std::size_t separator =
      colon ? static_cast<std::size_t>(static_cast<const char*>(colon) - line.data()) : line.size();
  // Searching only up to the colon makes the earlier of the two characters the separator: "Subject
  // = Re: x" splits at the equals sign, "Subject: a=b" at the colon.
  if (const void* equals = std::memchr(line.data(), '=', separator)) {
    separator = static_cast<std::size_t>(static_cast<const char*>(equals) - line.data());
  }
  if (separator == line.size()) return;
  // The line is trimmed already: the key's end and the value's start are left.
  std::string_view key = line.substr(0, separator);
  while (!key.empty() && Blank(key.back())) key.remove_suffix(1);
  std::string_view value = line.substr(separator + 1);
  while (!value.empty() && Blank(value.front())) value.remove_prefix(1);

  // Line calls this only while inSection_ is set, so the last entry exists and is the open one.
  HeadersDatEntry& entry = result_.entries_.back();
  if (SameIgnoringCase(key, kUtf8Key)) {
    if (seenKeys_ & kUtf8Bit) return;
    seenKeys_ |= kUtf8Bit;
    entry.utf8 = TrueValue(value);
    return;
  }
  for (std::size_t i = 0; i < sizeof kTextKeys / sizeof kTextKeys[0]; ++i) {
    if (!SameIgnoringCase(key, kTextKeys[i].name)) continue;
    if (seenKeys_ & (1u << i)) return;
    // The key counts as seen even when its value is empty, so a later line with the same key does
    // not fill the field.
    seenKeys_ |= 1u << i;
    if (!value.empty()) entry.*kTextKeys[i].field = Keep(value);
    return;
  }
}

// Copies a value out of the caller's buffer, which is reused after the line. With 65530 bytes
// used, a value of 10 starts a new block and leaves the last 6 unused.
std::string_view HeadersDatParser::Keep(std::string_view value) {
  auto& blocks = result_.blocks_;
  if (blocks.empty() || result_.blockUsed_ + value.size() > kValueBlockSize) {
    // Plain new leaves the block uninitialized, where make_unique would zero it first. Each block
    // is its own allocation, so earlier views stay valid as the list grows.
    blocks.push_back(std::unique_ptr<char[]>(new char[kValueBlockSize]));
    result_.blockUsed_ = 0;
  }
  char* kept = blocks.back().get() + result_.blockUsed_;
  std::memcpy(kept, value.data(), value.size());
  result_.blockUsed_ += value.size();
  return std::string_view(kept, value.size());
}

// The result holds copies of the values, so `bytes` may be released afterwards.
HeadersDat ParseHeadersDat(std::string_view bytes, std::uint64_t messagesSize,
                           std::size_t maxSections) {
  HeadersDatParser parser(messagesSize, maxSections, bytes.size());
  parser.Feed(bytes);
  return parser.Finish();
}

namespace {

// Feeds [begin, end) of the file to `parser` in pieces; false when a read
// fails.
bool FeedRange(const File& file, std::uint64_t begin, std::uint64_t end, HeadersDatParser& parser) {
  std::string piece(kReadPiece, '\0');
  for (std::uint64_t offset = begin; offset < end && !parser.Full();) {
    const std::size_t length =
        static_cast<std::size_t>(std::min<std::uint64_t>(kReadPiece, end - offset));
    const long long got = file.ReadAt(offset, piece.data(), length);
    if (got < 0) return false;
    // A file shorter than expected ends the loop without counting as a failure. A short read just
    // moves the offset on by what arrived.
    if (got == 0) break;
    parser.Feed(std::string_view(piece.data(), static_cast<std::size_t>(got)));
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

// Files from this size on are read in parts at once, at most four.
constexpr std::uint64_t kSplitFrom = 1024 * 1024;
constexpr std::size_t kMaxParts = 4;

// Where a part that should start near `near` (below `end`) starts: just
// after the first line feed from there on that a section name follows,
// looked for within one piece; 0 when there is none.
std::uint64_t SplitPoint(const File& file, std::uint64_t near, std::uint64_t end) {
  std::string piece(kReadPiece, '\0');
  const std::size_t length =
      static_cast<std::size_t>(std::min<std::uint64_t>(kReadPiece, end - near));
  const long long got = file.ReadAt(near, piece.data(), length);
  if (got <= 0) return 0;
  const std::string_view bytes(piece.data(), static_cast<std::size_t>(got));
  const std::size_t found = bytes.find("\n[");
  return found == std::string_view::npos ? 0 : near + found + 1;
}

// The starts of the parts of the first `end` bytes, and `end` after them:
// one part below kSplitFrom, else up to one per core and kMaxParts, each
// starting where a section does.
std::vector<std::uint64_t> PartBounds(const File& file, std::uint64_t end) {
  std::vector<std::uint64_t> bounds{0};
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t parts =
      end >= kSplitFrom ? std::min(kMaxParts, std::max<std::size_t>(2, cores)) : 1;
  for (std::size_t p = 1; p < parts; ++p) {
    const std::uint64_t start = SplitPoint(file, end * p / parts, end);
    if (start > bounds.back() && start < end) bounds.push_back(start);
  }
  bounds.push_back(end);
  return bounds;
}

}  // namespace

void HeadersDat::Append(HeadersDat&& later, std::size_t maxSections) {
  // Moving the owners leaves the blocks where they are, so the views in the entries copied below
  // stay valid.
  for (auto& block : later.blocks_) blocks_.push_back(std::move(block));
  // Strictly less, because an equal offset at the seam also needs the removal of duplicates. The
  // later entries go behind, so the earlier section wins.
  const bool sorted = entries_.empty() || later.entries_.empty() ||
                      entries_.back().headerOffset < later.entries_.front().headerOffset;
  entries_.insert(entries_.end(), later.entries_.begin(), later.entries_.end());
  later = HeadersDat();
  if (!sorted) SortAndKeepFirst(entries_);
  // Each half may hold up to maxSections. Cutting after the sort keeps the lowest offsets.
  if (entries_.size() > maxSections) entries_.resize(maxSections);
}

std::optional<HeadersDat> ReadHeadersDat(const std::string& directory, std::uint64_t messagesSize,
                                         std::size_t messageCount) {
  File file = File::Open(JoinPath(directory, "HEADERS.DAT"), OpenMode::Read);
  if (!file) return std::nullopt;
  const std::optional<std::uint64_t> size = file.Size();
  if (!size) return std::nullopt;
  const std::uint64_t limit =
      std::max<std::uint64_t>(kMinHeadersDatBytes, static_cast<std::uint64_t>(messageCount) *
                                                       kMaxHeadersDatBytesPerSection);
  const std::uint64_t toRead = std::min(*size, limit);
  // A large file is parsed in parts at once, each later part on a thread of
  // its own, split where a section starts; otherwise in one go. Short of the
  // limit, the file is read to its end, and its last line may lack a line
  // feed; at the limit that line is cut and left out. A part before the last
  // ends with a line feed.
  const std::vector<std::uint64_t> bounds = PartBounds(file, toRead);
  const std::size_t parts = bounds.size() - 1;
  const auto parsePart = [&](std::size_t p) -> std::optional<HeadersDat> {
    HeadersDatParser parser(messagesSize, messageCount, bounds[p + 1] - bounds[p]);
    if (!FeedRange(file, bounds[p], bounds[p + 1], parser)) return std::nullopt;
    return parser.Finish(p + 1 < parts || toRead == *size);
  };
  std::array<std::optional<HeadersDat>, kMaxParts> later;
  std::array<bool, kMaxParts> laterFailed{};
  std::array<std::thread, kMaxParts> threads;
  for (std::size_t p = 1; p < parts; ++p) {
    try {
      threads[p] = std::thread([&, p] {
        try {
          later[p] = parsePart(p);
          laterFailed[p] = !later[p];
        } catch (const std::bad_alloc&) {
          laterFailed[p] = true;
        }
      });
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
  }
  const auto joinAll = [&threads] {
    for (std::thread& thread : threads) {
      if (thread.joinable()) thread.join();
    }
  };
  std::optional<HeadersDat> first;
  try {
    first = parsePart(0);
    for (std::size_t p = 1; p < parts && first; ++p) {
      if (threads[p].joinable()) {
        threads[p].join();
        if (laterFailed[p]) first.reset();
      } else {
        later[p] = parsePart(p);  // no thread to be had: one after the other
        if (!later[p]) first.reset();
      }
      if (first) first->Append(std::move(*later[p]), messageCount);
    }
  } catch (const std::bad_alloc&) {
    joinAll();
    throw;
  }
  joinAll();
  return first;
}

}  // namespace tavro
