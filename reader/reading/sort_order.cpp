#include "reader/reading/sort_order.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "reader/files/message_fields.h"
#include "reader/reading/thread_order.h"
#include "reader/reading/view_message_ids.h"
#include "reader/settings/settings_io.h"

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

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

std::int32_t FieldNumber(const MessageHeader& h) {
  return HeaderNumber(h, header::kNumber, header::kNumberWidth);
}

int CompareNumbers(std::int32_t a, std::int32_t b) { return a < b ? -1 : a > b ? 1 : 0; }

// A date written MM-DD-YY as the number YYYYMMDD, the years 80-99 taken as
// 19xx and 00-79 as 20xx, so that dates order by year, month and day. The
// separators are not looked at and the values not checked against the
// calendar: they order as written. -1 when any of the six digits is missing.
std::int32_t DateValue(const MessageHeader& h) {
  const unsigned char* field = h.bytes + header::kDate;
  const auto pair = [field](std::size_t at) -> std::int32_t {
    if (!IsDigit(field[at]) || !IsDigit(field[at + 1])) return -1;
    return (field[at] - '0') * 10 + (field[at + 1] - '0');
  };
  const std::int32_t month = pair(0), day = pair(3), year = pair(6);
  if (month < 0 || day < 0 || year < 0) return -1;
  return ((year >= 80 ? 1900 : 2000) + year) * 10000 + month * 100 + day;
}
// The smallest value DateValue gives.
constexpr std::int32_t kFirstDateValue = 19800000;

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

bool IsSortKey(std::uint16_t key) { return key >= kSortNumber && key <= kSortSubject; }

// Names the header's 25 characters leave equal, where the packet gives the
// whole of one of them: the whole names decide, ignoring case, a name that
// ends first sorting first. The Subject key keeps to its 21 characters.
// `key` is the Sender or the Receiver key.
int CompareWholeNames(std::uint16_t key, const MessageHeader& a, const MessageHeader& b,
                      const std::optional<LongFields>& wholeA,
                      const std::optional<LongFields>& wholeB) {
  const std::size_t offset = key == kSortSender ? header::kFrom : header::kTo;
  std::string_view LongFields::*field = key == kSortSender ? &LongFields::from : &LongFields::to;
  const auto whole = [offset, field](const MessageHeader& h,
                                     const std::optional<LongFields>& fields) {
    return fields && !((*fields).*field).empty() ? (*fields).*field : StoredNameField(h, offset);
  };
  const std::string_view nameA = whole(a, wholeA), nameB = whole(b, wholeB);
  const std::size_t common = std::min(nameA.size(), nameB.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (const int r = CompareCharacters<true>(static_cast<unsigned char>(nameA[i]),
                                              static_cast<unsigned char>(nameB[i]))) {
      return r;
    }
  }
  return nameA.size() < nameB.size() ? -1 : nameA.size() > nameB.size() ? 1 : 0;
}

// One sorted message: its header, and where the view's fields are at hand
// its message index there and when it was written in UTC, if it says.
struct SortedMessage {
  const MessageHeader& header;
  std::uint16_t index = 0;
  bool hasWritten = false;
  std::int32_t writtenUtcMinutes = 0;
};

SortedMessage InView(const std::vector<MessageHeader>& headers, const ViewFields& fields,
                     std::size_t index) {
  const auto messageIndex = static_cast<std::uint16_t>(index);
  const WrittenTime* written = fields.FindWritten(messageIndex);
  return {headers[index], messageIndex, written != nullptr, written ? written->utcMinutes : 0};
}

// `fields`, when given, holds the long fields of the two messages.
int CompareHeaders(const SortOrder& sort, const SortedMessage& a, const SortedMessage& b,
                   const ViewFields* fields) {
  if (!IsSortKey(sort.key[0])) return 0;  // no order at all
  int r = 0;
  for (std::size_t level = 0; r == 0 && level < kSortLevels; ++level) {
    const SortKey key = sort.key[level];
    const bool timeKey = key == kSortDate || key == kSortTime;
    r = timeKey && a.hasWritten && b.hasWritten
            ? CompareWrittenKey(key, a.writtenUtcMinutes, b.writtenUtcMinutes)
            : CompareSortKey(key, a.header, b.header);
    const bool nameKey = key == kSortSender || key == kSortReceiver;
    if (r == 0 && nameKey && fields && fields->Count() > 0) {
      r = CompareWholeNames(key, a.header, b.header, fields->Find(a.index), fields->Find(b.index));
    }
    if (level != 0 && sort.descending[level]) r = -r;
  }
  // The primary direction turns whichever level decided.
  if (sort.descending[0]) r = -r;
  return Sign(r);
}

enum class Presorted { kNo, kInOrder, kReversed };

// A view's index usually lists its messages by number, so its headers are
// in order already, or in reverse order for a descending sort. One pass
// tells, stopping at the first pair that rules out both. Reversed
// means every pair strictly so, so that turning the view round gives what
// the stable sort would.
Presorted FindPresorted(const SortOrder& sort, const std::vector<MessageHeader>& headers,
                        const ViewFields& fields, std::size_t count) {
  bool inOrder = true, reversed = true;
  for (std::size_t i = 1; i < count && (inOrder || reversed); ++i) {
    const int r =
        CompareHeaders(sort, InView(headers, fields, i - 1), InView(headers, fields, i), &fields);
    inOrder = inOrder && r <= 0;
    reversed = reversed && r > 0;
  }
  return inOrder ? Presorted::kInOrder : reversed ? Presorted::kReversed : Presorted::kNo;
}

// Numbers sort as small records: each number is read once, and a header is
// looked at again only when two numbers tie.
void SortByNumber(const SortOrder& sort, const std::vector<MessageHeader>& headers,
                  const ViewFields& fields, std::vector<std::uint16_t>& order) {
  struct Numbered {
    std::int32_t number;
    std::uint16_t messageIndex;
  };
  std::vector<Numbered> items(order.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    items[i] = {FieldNumber(headers[i]), static_cast<std::uint16_t>(i)};
  }
  MergeSort(items, [&sort, &headers, &fields](const Numbered& a, const Numbered& b) {
    const int r = CompareNumbers(a.number, b.number);
    // Equal numbers leave the order to the lower levels, on the headers.
    if (r == 0) {
      return CompareHeaders(sort, InView(headers, fields, a.messageIndex),
                            InView(headers, fields, b.messageIndex), &fields);
    }
    return sort.descending[0] ? -r : r;
  });
  for (std::size_t p = 0; p < items.size(); ++p) order[p] = items[p].messageIndex;
}

// The other keys compare text fields, many bytes per comparison: each
// record carries its own header copy, so that the sort reads memory in
// sequence.
void SortByRecords(const SortOrder& sort, const std::vector<MessageHeader>& headers,
                   const ViewFields& fields, std::vector<std::uint16_t>& order) {
  std::vector<SortRecord> records(order.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    records[i].sort = sort;
    records[i].messageIndex = static_cast<std::uint16_t>(i);
    records[i].header = headers[i];
    records[i].fields = &fields;
    const WrittenTime* written = fields.FindWritten(static_cast<std::uint16_t>(i));
    records[i].hasWritten = written != nullptr;
    if (written) records[i].writtenUtcMinutes = written->utcMinutes;
  }
  MergeSort(records,
            [](const SortRecord& a, const SortRecord& b) { return CompareMessages(a, b); });
  for (std::size_t p = 0; p < records.size(); ++p) order[p] = records[p].messageIndex;
}

}  // namespace

int CompareSortKey(std::uint16_t key, const MessageHeader& a, const MessageHeader& b) {
  switch (key) {
    case kSortNumber:
      return CompareNumbers(FieldNumber(a), FieldNumber(b));
    case kSortDate: {
      // Many messages share a date: equal bytes are equal dates either way.
      if (std::memcmp(a.bytes + header::kDate, b.bytes + header::kDate, header::kDateWidth) == 0) {
        return 0;
      }
      // A date that cannot be read sorts before every readable one, and
      // among such dates the stored bytes decide: a total order still.
      const std::int32_t da = DateValue(a), db = DateValue(b);
      if (da >= 0 || db >= 0) return CompareNumbers(da, db);
      return CompareBytes<false>(a.bytes + header::kDate, b.bytes + header::kDate,
                                 header::kDateWidth);
    }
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

std::int32_t HeaderNumber(const MessageHeader& h, std::size_t offset, std::size_t width) {
  const unsigned char* field = h.bytes + offset;
  std::size_t i = 0;
  while (i < width && field[i] == ' ') ++i;
  std::int32_t value = 0;
  for (; i < width && IsDigit(field[i]); ++i) value = value * 10 + (field[i] - '0');
  return value;
}

std::uint64_t WrittenOrder(const MessageHeader& h) {
  // The date in the bits above the five time bytes; the time's bytes after
  // a zero byte do not count, as the Time key stops there.
  const std::int32_t date = DateValue(h);
  std::uint64_t value = date < 0 ? 0 : static_cast<std::uint64_t>(date - kFirstDateValue) + 1;
  bool ended = false;
  for (std::size_t i = 0; i < header::kTimeWidth; ++i) {
    const unsigned char c = h.bytes[header::kTime + i];
    ended = ended || c == 0;
    value = value << 8 | (ended ? 0 : c);
  }
  return value;
}

SubjectStem StemOfSubject(const MessageHeader& h) {
  const unsigned char* text = h.bytes + header::kSubject;
  SubjectStem stem;
  const std::size_t drop = RePrefix(text);
  stem.reply = drop != 0;
  for (std::size_t i = drop; i < kSubjectWidth && stem.length < stem.text.size() && text[i] != 0;
       ++i) {
    stem.text[stem.length++] = static_cast<char>(Fold(text[i]));
  }
  return stem;
}

int CompareWrittenKey(std::uint16_t key, std::int32_t utcMinutesA, std::int32_t utcMinutesB) {
  constexpr std::int32_t kMinutesPerDay = 24 * 60;
  // Days and minutes of the day counted from 1970 on either side of it.
  const auto day = [](std::int32_t minutes) {
    return minutes >= 0 ? minutes / kMinutesPerDay
                        : -((kMinutesPerDay - 1 - minutes) / kMinutesPerDay);
  };
  const std::int32_t dayA = day(utcMinutesA), dayB = day(utcMinutesB);
  if (key == kSortDate) return CompareNumbers(dayA, dayB);
  if (key == kSortTime) {
    return CompareNumbers(utcMinutesA - dayA * kMinutesPerDay, utcMinutesB - dayB * kMinutesPerDay);
  }
  return 0;
}

int CompareMessages(const SortRecord& a, const SortRecord& b) {
  return CompareHeaders(a.sort, {a.header, a.messageIndex, a.hasWritten, a.writtenUtcMinutes},
                        {b.header, b.messageIndex, b.hasWritten, b.writtenUtcMinutes}, a.fields);
}

void SortMessages(ReadingState& state) {
  state.headersReady.Wait();
  const std::size_t count = std::min<std::size_t>(state.headerCount, state.headers.size());
  if (state.sort.key[0] == kSortThread) {
    ThreadOrder threads = OrderThreads(state.headers, count, ReadViewMessageIds(state), state.sort,
                                       state.selector != kRepliesSelector);
    state.order = std::move(threads.order);
    state.threadDepth = std::move(threads.depth);
    state.threadParentMissing = std::move(threads.parentMissing);
    return;
  }
  state.threadDepth.clear();
  state.threadParentMissing.clear();
  state.order.resize(count);
  switch (FindPresorted(state.sort, state.headers, state.fields, count)) {
    case Presorted::kInOrder:
      for (std::size_t p = 0; p < count; ++p) state.order[p] = static_cast<std::uint16_t>(p);
      break;
    case Presorted::kReversed:
      for (std::size_t p = 0; p < count; ++p) {
        state.order[p] = static_cast<std::uint16_t>(count - 1 - p);
      }
      break;
    case Presorted::kNo:
      if (state.sort.key[0] == kSortNumber) {
        SortByNumber(state.sort, state.headers, state.fields, state.order);
      } else {
        SortByRecords(state.sort, state.headers, state.fields, state.order);
      }
      break;
  }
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
  SortOrder stored = Options().defaultSort;
  state.sort =
      LoadSortInfo(state.control.bbsId, state.selector, stored) ? stored : Options().defaultSort;
}

}  // namespace tavro
