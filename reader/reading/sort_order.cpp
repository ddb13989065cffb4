#include "reader/reading/sort_order.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "reader/settings/profile_operations.h"

namespace tavro {
namespace {

// Subjects are compared on this many characters, less a dropped "Re:".
constexpr std::size_t kSubjectWidth = 21;

int Sign(int value) { return (value > 0) - (value < 0); }

unsigned char Fold(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Letters A-Z fold to a-z when `foldCase`; everything else compares as
// unsigned bytes.
template <bool foldCase>
int CompareCharacters(unsigned char ca, unsigned char cb) {
  if (foldCase && ca != cb) {
    ca = Fold(ca);
    cb = Fold(cb);
  }
  return ca == cb ? 0 : ca < cb ? -1 : 1;
}

// Byte by byte over at most `width` bytes, stopping at a zero byte.
template <bool foldCase>
int CompareBytes(const unsigned char* a, const unsigned char* b, std::size_t width) {
  if (std::memcmp(a, b, width) == 0) return 0;  // the common case of equal fields
  for (std::size_t i = 0; i < width; ++i) {
    if (const int r = CompareCharacters<foldCase>(a[i], b[i])) return r;
    if (a[i] == 0) return 0;
  }
  return 0;
}

// Leading blanks skipped, then digits up to the first other character,
// never past the field.
long FieldNumber(const MessageHeader& h) {
  const unsigned char* field = h.bytes + header::kNumber;
  std::size_t i = 0;
  while (i < header::kNumberWidth && field[i] == ' ') ++i;
  long value = 0;
  for (; i < header::kNumberWidth && field[i] >= '0' && field[i] <= '9'; ++i) {
    value = value * 10 + (field[i] - '0');
  }
  return value;
}

// Length of a leading "Re: " (4) or "Re:" (3), ignoring case. A zero byte
// matches none of these characters, so a shorter text has no prefix.
std::size_t RePrefix(const unsigned char* text) {
  if (Fold(text[0]) != 'r' || Fold(text[1]) != 'e' || text[2] != ':') return 0;
  return text[3] == ' ' ? 4 : 3;
}

int CompareSubjects(const MessageHeader& a, const MessageHeader& b) {
  const unsigned char* textA = a.bytes + header::kSubject;
  const unsigned char* textB = b.bytes + header::kSubject;
  // Equal first characters compare equal whatever they hold.
  if (std::memcmp(textA, textB, kSubjectWidth) == 0) return 0;
  const std::size_t dropA = RePrefix(textA);
  const std::size_t dropB = RePrefix(textB);
  const std::size_t width = kSubjectWidth - (dropB != 0 ? dropB : dropA);
  // A reply's subject against its original's: the same bytes after the
  // prefix. Identical bytes compare equal, up to the end of both texts when
  // a zero byte is among them.
  std::size_t i = std::min({width, kSubjectWidth - dropA, kSubjectWidth - dropB});
  if (std::memcmp(textA + dropA, textB + dropB, i) != 0) {
    i = 0;
  } else if (std::memchr(textA + dropA, 0, i) != nullptr) {
    return 0;
  }
  // Each text ends at its first zero byte or after kSubjectWidth characters,
  // so the shorter one sorts first.
  for (; i < width; ++i) {
    const unsigned char ca = dropA + i < kSubjectWidth ? textA[dropA + i] : 0;
    const unsigned char cb = dropB + i < kSubjectWidth ? textB[dropB + i] : 0;
    if (const int r = CompareCharacters<true>(ca, cb)) return r;
    if (ca == 0) return 0;
  }
  return 0;
}

int CompareKey(std::uint16_t key, const MessageHeader& a, const MessageHeader& b) {
  switch (key) {
    case kSortNumber: {
      const long na = FieldNumber(a), nb = FieldNumber(b);
      return na < nb ? -1 : na > nb ? 1 : 0;
    }
    case kSortDate:
      return CompareBytes<false>(a.bytes + header::kDate, b.bytes + header::kDate,
                                 header::kDateWidth);
    case kSortTime:
      return CompareBytes<false>(a.bytes + header::kTime, b.bytes + header::kTime,
                                 header::kTimeWidth);
    case kSortSender:
      return CompareBytes<true>(a.bytes + header::kFrom, b.bytes + header::kFrom,
                                header::kNameWidth);
    case kSortReceiver:
      return CompareBytes<true>(a.bytes + header::kTo, b.bytes + header::kTo, header::kNameWidth);
    case kSortSubject:
      return CompareSubjects(a, b);
    default:
      return 0;  // no key, or one no dialog writes: the level compares equal
  }
}

bool IsSortKey(std::uint16_t key) { return key >= kSortNumber && key <= kSortSubject; }

// A bottom-up merge sort. The comparison is not a strict weak order (the
// subject width depends on both subjects), which the standard sorts require;
// merging only ever picks between two bounded runs, so any answers are safe.
void MergeSort(std::vector<SortRecord>& records) {
  const std::size_t n = records.size();
  std::vector<SortRecord> merged(n);
  for (std::size_t width = 1; width < n; width *= 2) {
    for (std::size_t low = 0; low < n; low += 2 * width) {
      const std::size_t middle = std::min(low + width, n);
      const std::size_t high = std::min(low + 2 * width, n);
      std::size_t i = low, j = middle, k = low;
      while (i < middle && j < high) {
        merged[k++] = CompareMessages(records[j], records[i]) < 0 ? records[j++] : records[i++];
      }
      while (i < middle) merged[k++] = records[i++];
      while (j < high) merged[k++] = records[j++];
    }
    records.swap(merged);
  }
}

}  // namespace

int CompareMessages(const SortRecord& a, const SortRecord& b) {
  const SortSettings& sort = a.sort;
  if (!IsSortKey(sort[kPrimaryKey])) return 0;  // no order at all
  int r = 0;
  for (std::size_t level = kPrimaryKey; r == 0 && level <= kTertiaryKey; ++level) {
    r = CompareKey(sort[level], a.header, b.header);
    if (level != kPrimaryKey && sort[kPrimaryDescending + level]) r = -r;
  }
  // The primary direction turns whichever level decided.
  if (sort[kPrimaryDescending]) r = -r;
  return Sign(r);
}

void SortMessages(ReadingState& state) {
  state.headersReady.Wait();
  const std::size_t count = std::min<std::size_t>(state.headerCount, state.headers.size());
  std::vector<SortRecord> records(count);
  for (std::size_t i = 0; i < count; ++i) {
    records[i].sort = state.sort;
    records[i].header = state.headers[i];
    records[i].messageIndex = static_cast<std::uint16_t>(i);
  }
  MergeSort(records);
  state.order.resize(count);
  for (std::size_t p = 0; p < count; ++p) state.order[p] = records[p].messageIndex;
}

std::uint16_t OrderToIndex(const ReadingState& state, std::uint16_t position) {
  return position < state.order.size() ? state.order[position] : position;
}

std::uint16_t IndexToOrder(const ReadingState& state, std::uint16_t messageIndex) {
  const auto found = std::find(state.order.begin(), state.order.end(), messageIndex);
  return found == state.order.end() ? messageIndex
                                    : static_cast<std::uint16_t>(found - state.order.begin());
}

void LoadSortSettings(ReadingState& state) {
  SortInfo stored = Options().defaultSort;
  state.sort = LoadSortInfo(state.control.bbsId, state.selector, stored) ? stored
                                                                         : Options().defaultSort;
}

}  // namespace tavro
