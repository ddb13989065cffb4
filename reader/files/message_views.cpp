#include "reader/files/message_views.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <memory>
#include <strings.h>

#include "reader/platform/file_system.h"

namespace tavro {
namespace {

// The scan reads Messages.Dat this many bytes at a time.
constexpr std::uint64_t kScanSpan = 1024 * 1024;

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
// tried. The file is read in spans of kScanSpan from the next header on: the
// short texts of most packets cost less read along than skipped by a seek
// each, and a text longer than a span is skipped.
template <class Take>
void ScanHeaders(const File& file, std::uint64_t fileSize, const std::string& userName, Take take) {
  // Blocks are numbered in 32 bits; only whole blocks can hold a header.
  const std::uint64_t blocks = std::min<std::uint64_t>(
      fileSize / kBlockSize, static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()));
  if (blocks <= 1) return;
  const std::unique_ptr<unsigned char[]> buffer(new unsigned char[static_cast<std::size_t>(
      std::min<std::uint64_t>((blocks - 1) * kBlockSize, kScanSpan))]);
  std::uint64_t block = 1;
  while (block < blocks) {
    // A hole reads as zeros, which hold no header: the scan goes on where
    // data is (a sparse Messages.Dat of gigabytes is read in a moment).
    block = std::max(block, file.DataFrom(block * kBlockSize) / kBlockSize);
    if (block >= blocks) return;
    const std::uint64_t spanBlocks =
        std::min<std::uint64_t>(kScanSpan / kBlockSize, blocks - block);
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

std::string UpperCase(std::string name) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

std::optional<Index> ReadViewIndex(const std::string& directory, ConferenceSelector selector) {
  std::optional<Index> index = ReadIndex(directory, selector);
  if (!index && StoresFloatBlocks(selector)) index = Index{IndexEntry{-1, 0}};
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
  if (!StoresFloatBlocks(selector)) return CountIndex(directory, selector);
  const auto named = survey.indexFiles.find(UpperCase(IndexFileName(selector)));
  const std::optional<Index> index =
      named == survey.indexFiles.end()
          ? std::nullopt
          : ReadIndex(File::Open(JoinPath(directory, named->second), OpenMode::Read), selector);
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

}  // namespace tavro
