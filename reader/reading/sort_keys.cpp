#include "reader/reading/sort_keys.h"

#include <cstring>
#include <string_view>

namespace tavro {
namespace {

// Subjects are compared on this many characters, less a dropped "Re:".
constexpr std::size_t kSubjectWidth = 21;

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

}  // namespace

bool IsSortKey(std::uint16_t key) { return key >= kSortNumber && key <= kSortSubject; }

int CompareNumbers(std::int32_t a, std::int32_t b) { return a < b ? -1 : a > b ? 1 : 0; }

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

}  // namespace tavro
