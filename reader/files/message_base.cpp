#include "reader/files/message_base.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <strings.h>

#include "reader/files/control_file.h"
#include "reader/files/line_ends.h"
#include "reader/files/reply_file.h"
#include "reader/platform/file_system.h"

namespace tavro {
namespace {

constexpr std::size_t kRecordSize = sizeof(IndexEntry);
constexpr std::size_t kMaxCount = std::numeric_limits<std::uint16_t>::max();

constexpr unsigned char kActiveMessage = 0xE1;
constexpr unsigned char kKilledMessage = 0xE2;

// Which of the two message files, and how its headers are finished.
enum class Source { Messages, Replies };

bool ConvertsFromFloat(ConferenceSelector selector) {
  return selector != kRepliesSelector && selector != kBookmarksSelector;
}

void TrimNames(MessageHeader& h) {
  TrimField(h.bytes + header::kSubject);
  TrimField(h.bytes + header::kFrom);
  TrimField(h.bytes + header::kTo);
}

}  // namespace

void FixConferenceBytes(MessageHeader& h) {
  if (h.bytes[header::kConference + 1] == ' ') h.bytes[header::kConference + 1] = 0;
}

namespace {

// Messages.Dat headers: the conference bytes fixed, the names trimmed for
// display.
void FinishMessageHeader(MessageHeader& h) {
  FixConferenceBytes(h);
  TrimNames(h);
}

// Reads the header block of an index entry into `h` (zeroed first); an
// invalid block or one past the end leaves zero bytes. The number of bytes
// read.
std::size_t ReadHeaderBlock(const File& file, std::int32_t block, MessageHeader& h) {
  h = MessageHeader{};
  if (block < 0) return 0;
  const long long n =
      file.ReadAt(static_cast<std::uint64_t>(block) * kBlockSize, h.bytes, kBlockSize);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// Header blocks near each other are read together: a system call costs
// about as much as copying several kilobytes, and a conference's messages
// usually lie in file order with short texts between them.
constexpr std::uint64_t kMaxGap = 8 * 1024;
constexpr std::uint64_t kMaxSpan = 1024 * 1024;

// Fills headers[i] (zeroed by the caller) with the block of index entry i,
// as ReadHeaderBlock would, with few reads, and calls finish(i, headers[i])
// on each one it fills while it is still in the cache (a zero header needs
// no finishing). The reading stops when finish returns false.
template <class Finish>
void ReadHeaderBlocks(const File& file, const Index& index, std::vector<MessageHeader>& headers,
                      Finish finish) {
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

std::uint16_t ReadHeaderList(const std::string& path, const Index* index,
                             std::vector<MessageHeader>& headers, Source source) {
  headers.clear();
  if (!index) return 0;
  const File file = File::Open(path, OpenMode::Read);
  if (!file) return 0;
  const std::uint16_t count = IndexCount(*index);
  if (count == 0) return 0;
  headers.resize(count);
  // Reply headers keep their conference bytes; the list still shows
  // trimmed names.
  const auto finish = source == Source::Messages ? FinishMessageHeader : TrimNames;
  ReadHeaderBlocks(file, *index, headers, [finish](std::size_t, MessageHeader& h) {
    finish(h);
    return true;
  });
  return count;
}

// The block count a header must state to be one: decimal digits, padded
// with blanks (a zero byte may end the field); 0 for anything else and for
// counts beyond the 16 bits the text readers take.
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

}  // namespace

bool IsMessageHeader(const MessageHeader& h, std::int64_t block, std::uint64_t fileSize) {
  if (block < 1) return false;
  const std::uint64_t start = static_cast<std::uint64_t>(block) * kBlockSize;
  if (start + kBlockSize > fileSize) return false;
  const unsigned char active = h.bytes[header::kActive];
  if (active != kActiveMessage && active != kKilledMessage) return false;
  const unsigned blocks = StatedBlockCount(h);
  return blocks >= 1 && start + std::uint64_t{blocks - 1} * kBlockSize < fileSize;
}

namespace {

// Whether an index of the view may name a header of this conference: the
// personal index names messages of any conference.
bool IndexMayName(ConferenceSelector selector, std::uint16_t conference) {
  return selector == kPersonalSelector || conference == SelectorNumber(selector);
}

// Whether a view made by the scan takes a header.
bool ScanTakes(ConferenceSelector selector, std::uint16_t conference, bool toUser) {
  return selector == kPersonalSelector ? toUser : conference == SelectorNumber(selector);
}

// Whether `h`, read from `block` and finished as ReadHeaders finishes it,
// may stand in the view's index.
bool IsViewHeader(const MessageHeader& h, std::int64_t block, std::uint64_t fileSize,
                  ConferenceSelector selector) {
  return IsMessageHeader(h, block, fileSize) && IndexMayName(selector, HeaderConference(h));
}

// True when the stored To field, without its padding blanks, is `userName`
// ignoring case. An empty name is nobody's.
bool AddressedTo(const MessageHeader& raw, const std::string& userName) {
  if (userName.empty()) return false;
  const char* to = reinterpret_cast<const char*>(raw.bytes + header::kTo);
  std::size_t length = strnlen(to, header::kNameWidth);
  while (length > 0 && to[length - 1] == ' ') --length;
  return length == userName.size() && strncasecmp(to, userName.c_str(), length) == 0;
}

// The checks on the entries themselves that need no header: some entries,
// each a block inside the file after block 0, none twice. Indexes nearly
// always list their blocks in file order, which settles repeats in one pass.
bool EntriesMayBeSound(const Index& index, std::uint16_t count, std::uint64_t fileSize) {
  if (count == 0) return false;
  const std::uint64_t blocks = fileSize / kBlockSize;
  bool ascending = true;
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t block = index[i].block;
    if (block < 1 || static_cast<std::uint64_t>(block) >= blocks) return false;
    if (i > 0 && index[i - 1].block >= block) ascending = false;
  }
  if (ascending) return true;
  std::vector<std::int32_t> sorted(count);
  for (std::size_t i = 0; i < count; ++i) sorted[i] = index[i].block;
  std::sort(sorted.begin(), sorted.end());
  return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

// Calls take(block, h, conference, toUser) for every message header of the
// file in file order: `h` as stored but for its conference bytes (fixed as
// FinishMessageHeader fixes them; the names are the taker's to trim), and
// `toUser` telling whether it is addressed to `userName`; take returns
// false to stop. From block 1 the headers are followed by their block
// counts; where a block is no header (a damaged message) the next block is
// tried. The file is read in spans of kMaxSpan from the next header on: the
// short texts of most packets cost less read along than skipped by a seek
// each, and a text longer than a span is skipped.
template <class Take>
void ScanHeaders(const File& file, std::uint64_t fileSize, const std::string& userName, Take take) {
  // Blocks are numbered in 32 bits; only whole blocks can hold a header.
  const std::uint64_t blocks = std::min<std::uint64_t>(
      fileSize / kBlockSize, static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()));
  if (blocks <= 1) return;
  const std::unique_ptr<unsigned char[]> buffer(new unsigned char[static_cast<std::size_t>(
      std::min<std::uint64_t>((blocks - 1) * kBlockSize, kMaxSpan))]);
  std::uint64_t block = 1;
  while (block < blocks) {
    // A hole reads as zeros, which hold no header: the scan goes on where
    // data is (a sparse Messages.Dat of gigabytes is read in a moment).
    block = std::max(block, file.DataFrom(block * kBlockSize) / kBlockSize);
    if (block >= blocks) return;
    const std::uint64_t spanBlocks = std::min<std::uint64_t>(kMaxSpan / kBlockSize, blocks - block);
    const long long n = file.ReadAt(block * kBlockSize, buffer.get(),
                                    static_cast<std::size_t>(spanBlocks * kBlockSize));
    if (n < static_cast<long long>(kBlockSize)) return;
    const std::uint64_t first = block;
    const std::uint64_t end = block + static_cast<std::uint64_t>(n) / kBlockSize;
    while (block < end) {
      MessageHeader h;
      std::memcpy(h.bytes, buffer.get() + (block - first) * kBlockSize, kBlockSize);
      if (!IsMessageHeader(h, static_cast<std::int64_t>(block), fileSize)) {
        ++block;
        continue;
      }
      const bool toUser = AddressedTo(h, userName);
      FixConferenceBytes(h);
      if (!take(static_cast<std::int32_t>(block), h, HeaderConference(h), toUser)) return;
      block += StatedBlockCount(h);
    }
  }
}

// Whether every entry of the index names a header of the view, asking the
// survey about the headers the scan found and reading any other block
// (an entry the scan passed over, such as one into a text) as the header
// loader would.
bool SurveyConfirms(const std::string& directory, ConferenceSelector selector, const Index& index,
                    std::uint16_t count, const MessageSurvey& survey) {
  const auto& found = survey.headers;
  const auto byBlock = [](const SurveyedHeader& h, std::int32_t block) { return h.block < block; };
  File file;
  auto from = found.begin();
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t block = index[i].block;
    if (i == 0 || index[i - 1].block > block) from = found.begin();
    from = std::lower_bound(from, found.end(), block, byBlock);
    if (from != found.end() && from->block == block) {
      if (!IndexMayName(selector, from->conference)) return false;
      continue;
    }
    if (!file) file = File::Open(JoinPath(directory, "Messages.Dat"), OpenMode::Read);
    MessageHeader h;
    if (!file || ReadHeaderBlock(file, block, h) < kBlockSize) return false;
    FinishMessageHeader(h);
    if (!IsViewHeader(h, block, survey.fileSize, selector)) return false;
  }
  return true;
}

std::optional<std::string> ReadMessageFrom(const File& file, const Index* index,
                                           std::uint16_t position, MessageHeader& h, Source source,
                                           bool utf8) {
  // ReadIndex keeps -1 for the terminator alone, so the entry at the
  // position tells whether the position lies before it.
  if (!index || position >= index->size() || (*index)[position].block == -1) return std::nullopt;
  if (!file) return std::nullopt;
  const std::int32_t block = (*index)[position].block;
  const std::size_t got = ReadHeaderBlock(file, block, h);
  if (source == Source::Messages) FinishMessageHeader(h);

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

}  // namespace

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

std::uint16_t IndexCount(const Index& index) {
  const std::size_t limit = std::min(index.size(), kMaxCount);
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
  std::snprintf(name, sizeof name, "%03u.NDX", SelectorNumber(selector));
  return name;
}

namespace {

std::optional<Index> ReadIndexFrom(const File& file, ConferenceSelector selector) {
  if (!file) return std::nullopt;
  const auto size = file.Size();
  if (!size) return std::nullopt;
  // The count is 16-bit: a longer file is read up to 65535 records rather
  // than wrapping to a handful.
  const auto wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(*size / kRecordSize, kMaxCount));
  std::vector<unsigned char> records(wanted * kRecordSize);
  const long long n = file.ReadAt(0, records.data(), records.size());
  const std::size_t count = n > 0 ? static_cast<std::size_t>(n) / kRecordSize : 0;
  Index index(count + 1);
  const bool fromFloat = ConvertsFromFloat(selector);
  for (std::size_t i = 0; i < count; ++i) {
    unsigned char* record = records.data() + i * kRecordSize;
    std::int32_t block;
    if (fromFloat) {
      const std::int32_t number = MbfToLong(record);
      block = number > 0 ? number - 1 : kInvalidBlock;
    } else {
      block =
          static_cast<std::int32_t>(static_cast<std::uint32_t>(record[0]) | record[1] << 8 |
                                    record[2] << 16 | static_cast<std::uint32_t>(record[3]) << 24);
    }
    index[i].block = block >= 0 ? block : kInvalidBlock;
    index[i].extra = record[4];
  }
  index[count] = IndexEntry{-1, 0};
  return index;
}

std::string UpperCase(std::string name) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

std::optional<Index> ReadIndex(const std::string& directory, ConferenceSelector selector) {
  return ReadIndexFrom(File::Open(JoinPath(directory, IndexFileName(selector)), OpenMode::Read),
                       selector);
}

std::uint16_t CountIndex(const std::string& directory, ConferenceSelector selector) {
  const auto size = FileSize(JoinPath(directory, IndexFileName(selector)));
  if (!size) return 0;
  return static_cast<std::uint16_t>(std::min<std::uint64_t>(*size / kRecordSize, kMaxCount));
}

std::string IndexRecord(const IndexEntry& entry) {
  std::string record;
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
  const bool written = size && (aligned == *size || index.Truncate(aligned)) &&
                       index.Write(record.data(), record.size());
  if (written && index.Sync()) {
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

std::optional<Index> ReadViewIndex(const std::string& directory, ConferenceSelector selector) {
  std::optional<Index> index = ReadIndex(directory, selector);
  if (!index && ConvertsFromFloat(selector)) index = Index{IndexEntry{-1, 0}};
  return index;
}

ViewHeaders ReadViewHeaders(const std::string& directory, ConferenceSelector selector,
                            const std::string& userName, const Index& index) {
  ViewHeaders view;
  const File file = File::Open(JoinPath(directory, "Messages.Dat"), OpenMode::Read);
  const std::uint64_t fileSize = file ? file.Size().value_or(0) : 0;
  const std::uint16_t count = IndexCount(index);
  if (EntriesMayBeSound(index, count, fileSize)) {
    // The check rides on the read the view needs anyway; the first entry
    // that fails ends the read.
    view.headers.resize(count);
    std::size_t sound = 0;
    ReadHeaderBlocks(file, index, view.headers, [&](std::size_t slot, MessageHeader& h) {
      FinishMessageHeader(h);
      if (!IsViewHeader(h, index[slot].block, fileSize, selector)) return false;
      ++sound;
      return true;
    });
    if (sound == count) return view;
    view.headers.clear();
  }
  // Room for the most the view can take, at one header a block: pages that
  // are never written cost no memory, and the headers are never moved.
  const auto most =
      static_cast<std::size_t>(std::min<std::uint64_t>(fileSize / kBlockSize, kMaxLoadedMessages));
  view.headers.reserve(most);
  Index scanned;
  scanned.reserve(most + 1);
  ScanHeaders(file, fileSize, userName,
              [&](std::int32_t block, MessageHeader& h, std::uint16_t conference, bool toUser) {
                if (!ScanTakes(selector, conference, toUser)) return true;
                TrimNames(h);
                view.headers.push_back(h);
                // As a BBS fills the byte: the conference number's low byte.
                scanned.push_back(IndexEntry{block, static_cast<std::uint8_t>(conference)});
                return view.headers.size() < kMaxLoadedMessages;
              });
  scanned.push_back(IndexEntry{-1, 0});
  view.scannedIndex = std::move(scanned);
  return view;
}

MessageSurvey SurveyMessages(const std::string& directory, const std::string& userName) {
  MessageSurvey survey;
  for (std::string& name : FindEntries(directory, "*.ndx", FindKind::Files)) {
    survey.indexFiles.emplace(UpperCase(name), std::move(name));
  }
  const File file = File::Open(JoinPath(directory, "Messages.Dat"), OpenMode::Read);
  if (!file) return survey;
  survey.fileSize = file.Size().value_or(0);
  ScanHeaders(file, survey.fileSize, userName,
              [&survey](std::int32_t block, MessageHeader&, std::uint16_t conference, bool toUser) {
                survey.headers.push_back({block, conference, toUser});
                std::uint16_t& headers = survey.conferenceHeaders[conference];
                if (headers < kMaxLoadedMessages) ++headers;
                if (toUser && survey.userHeaders < kMaxLoadedMessages) ++survey.userHeaders;
                return true;
              });
  return survey;
}

std::uint16_t CountViewMessages(const std::string& directory, ConferenceSelector selector,
                                const MessageSurvey& survey) {
  if (!ConvertsFromFloat(selector)) return CountIndex(directory, selector);
  const auto named = survey.indexFiles.find(UpperCase(IndexFileName(selector)));
  const std::optional<Index> index =
      named == survey.indexFiles.end()
          ? std::nullopt
          : ReadIndexFrom(File::Open(JoinPath(directory, named->second), OpenMode::Read), selector);
  const std::uint16_t count = index ? IndexCount(*index) : 0;
  // The header loader takes on no longer view, so its index stays as read.
  if (count > kMaxLoadedMessages) return count;
  if (index && EntriesMayBeSound(*index, count, survey.fileSize) &&
      SurveyConfirms(directory, selector, *index, count, survey)) {
    return count;
  }
  if (selector == kPersonalSelector) return survey.userHeaders;
  const auto counted =
      survey.conferenceHeaders.find(static_cast<std::uint16_t>(SelectorNumber(selector)));
  return counted == survey.conferenceHeaders.end() ? 0 : counted->second;
}

std::uint16_t ReadHeaders(const std::string& directory, const Index* index,
                          std::vector<MessageHeader>& headers) {
  return ReadHeaderList(JoinPath(directory, "Messages.Dat"), index, headers, Source::Messages);
}

std::uint16_t ReadReplyHeaders(const std::string& directory, const Index* index,
                               std::vector<MessageHeader>& headers, const std::string& bbsId) {
  return ReadHeaderList(ReplyFilePath(directory, bbsId), index, headers, Source::Replies);
}

std::optional<std::string> ReadMessage(const std::string& directory, const Index* index,
                                       std::uint16_t position, MessageHeader& header, bool utf8) {
  return ReadMessage(File::Open(JoinPath(directory, "Messages.Dat"), OpenMode::Read), index,
                     position, header, utf8);
}

std::optional<std::string> ReadMessage(const File& messages, const Index* index,
                                       std::uint16_t position, MessageHeader& header, bool utf8) {
  return ReadMessageFrom(messages, index, position, header, Source::Messages, utf8);
}

std::optional<std::string> ReadReply(const std::string& directory, const Index* index,
                                     std::uint16_t position, MessageHeader& header,
                                     const std::string& bbsId) {
  return ReadReply(File::Open(ReplyFilePath(directory, bbsId), OpenMode::Read), index, position,
                   header);
}

std::optional<std::string> ReadReply(const File& replies, const Index* index,
                                     std::uint16_t position, MessageHeader& header) {
  return ReadMessageFrom(replies, index, position, header, Source::Replies, false);
}

std::int32_t MbfToLong(unsigned char* field) {
  std::int32_t result = 0;
  // Exponent byte 0 is the format's zero, whatever the mantissa holds.
  if (field[3] != 0) {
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
      result = static_cast<std::int32_t>(value);
    }
  }
  std::memcpy(field, &result, sizeof result);
  return result;
}

void LongToMbf(std::int32_t value, unsigned char* field) {
  std::memset(field, 0, 4);
  if (value == 0) return;
  const float single = static_cast<float>(value);
  std::uint32_t bits;
  std::memcpy(&bits, &single, sizeof bits);
  const unsigned exponent = (bits >> 23) & 0xFF;
  field[0] = static_cast<unsigned char>(bits);
  field[1] = static_cast<unsigned char>(bits >> 8);
  field[2] = static_cast<unsigned char>(((bits >> 16) & 0x7F) | (bits >> 31) << 7);
  field[3] = static_cast<unsigned char>(exponent + 2);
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
