#include "reader/files/message_fields.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tavro {
namespace {

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Whether the text holds a byte below 0x20 or 0x7F, eight bytes at a time:
// the check runs over every long field of every message of a view.
bool HoldsControlByte(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    // The subtraction sets a byte's high bit when it is below 0x20 (0x1F - 0x20 gives 0xFF), and
    // ~word drops bytes that were 0x80 or more already. A borrow can spoil only bytes above a real
    // hit, so the yes-or-no answer stays exact.
    const std::uint64_t below = (word - kOnes * 0x20) & ~word & kHighs;
    // A 0x7F byte becomes zero here, which the next test finds in the same way.
    const std::uint64_t deleted = word ^ (kOnes * 0x7F);
    if (below | ((deleted - kOnes) & ~deleted & kHighs)) return true;
  }
  for (; i < text.size(); ++i) {
    // Unsigned, since a plain char may be negative from 0x80 up and would then pass for a control
    // byte.
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

// ASCII letters only: the comparison runs for every field of every message
// of a view, and the locale has no say in it.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

struct FieldSources {
  std::size_t offset;
  std::string_view HeadersDatEntry::*section;
  KludgeKind kludge;
  std::string_view MessageFieldViews::*field;
};
// The resolving loops run to a fixed 3 over this table, and headerFields shares its order.
constexpr FieldSources kFields[] = {
    {header::kTo, &HeadersDatEntry::to, KludgeKind::LongTo, &MessageFieldViews::to},
    {header::kFrom, &HeadersDatEntry::sender, KludgeKind::LongFrom, &MessageFieldViews::from},
    {header::kSubject, &HeadersDatEntry::subject, KludgeKind::LongSubject,
     &MessageFieldViews::subject},
};

}  // namespace

std::string_view StoredNameField(const MessageHeader& header, std::size_t offset) {
  const char* start = reinterpret_cast<const char*>(header.bytes + offset);
  const void* zero = std::memchr(start, 0, header::kNameWidth);
  const std::size_t length =
      zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - start) : header::kNameWidth;
  return WithoutTrailingBlanks(std::string_view(start, length));
}

namespace {

// LongFieldFits without the length limit: a HEADERS.DAT line bounds the
// section's fields.
bool FieldStandsFor(std::string_view headerField, std::string_view longField) {
  headerField = WithoutTrailingBlanks(headerField);
  longField = WithoutTrailingBlanks(longField);
  if (longField.empty() || longField.size() < headerField.size()) return false;
  if (HoldsControlByte(longField)) return false;
  // Mostly the header holds the field's start as it is.
  if (longField.compare(0, headerField.size(), headerField) == 0) return true;
  for (std::size_t i = 0; i < headerField.size(); ++i) {
    const char a = headerField[i];
    const char b = longField[i];
    if (static_cast<unsigned char>(a) >= 0x80 || static_cast<unsigned char>(b) >= 0x80) break;
    if (AsciiLower(a) != AsciiLower(b)) return false;
  }
  return true;
}

}  // namespace

bool LongFieldFits(std::string_view headerField, std::string_view longField) {
  return WithoutTrailingBlanks(longField).size() <= kMaxLongField &&
         FieldStandsFor(headerField, longField);
}

bool QwkeLineStandsFor(std::string_view headerField, std::string_view value) {
  return headerField.size() == header::kNameWidth && LongFieldFits(headerField, value);
}

std::string_view ShownPart(std::string_view field, bool utf8) {
  if (field.size() <= kMaxLongField) return field;
  std::size_t end = kMaxLongField;
  // Back to the start of the character the cut would fall in.
  while (utf8 && end > 0 && (static_cast<unsigned char>(field[end]) & 0xC0) == 0x80) --end;
  return field.substr(0, end);
}

std::optional<WrittenTime> WrittenTimeOf(std::string_view whenWritten) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // The basic form the BBS writes, "yyyymmddhhmmss+hhmm", read at once:
  // every section of a view passes here; any other form goes the long way.
  std::optional<int> zone;
  if (whenWritten.size() >= 19 && (whenWritten[14] == '+' || whenWritten[14] == '-') &&
      (whenWritten.size() == 19 || whenWritten[19] == ' ') &&
      std::all_of(whenWritten.begin(), whenWritten.begin() + 14, digit) &&
      std::all_of(whenWritten.begin() + 15, whenWritten.begin() + 19, digit)) {
    const int hours = (whenWritten[15] - '0') * 10 + (whenWritten[16] - '0');
    const int minutes = (whenWritten[17] - '0') * 10 + (whenWritten[18] - '0');
    if (hours <= 14 && minutes < 60) {
      zone = (whenWritten[14] == '-' ? -1 : 1) * (hours * 60 + minutes);
    }
  }
  if (!zone) zone = ZoneMinutes(whenWritten);
  if (!zone) return std::nullopt;
  // The first twelve digits of the first word: yyyymmddhhmm in either form.
  int digits[12];
  std::size_t count = 0;
  for (const char c : whenWritten.substr(0, whenWritten.find_first_of(" \t", 1))) {
    if (count == 12) break;
    if (c >= '0' && c <= '9') digits[count++] = c - '0';
  }
  if (count < 12) return std::nullopt;
  const auto number = [&digits](std::size_t at, std::size_t width) {
    int value = 0;
    for (std::size_t i = at; i < at + width; ++i) value = value * 10 + digits[i];
    return value;
  };
  const int year = number(0, 4), month = number(4, 2), day = number(6, 2);
  const int hour = number(8, 2), minute = number(10, 2);
  if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59) {
    return std::nullopt;
  }
  // Days since 1970 counted here: every section of a view passes, and the
  // C library's conversions are many times slower.
  static constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const auto leapYearsTo = [](int y) { return y / 4 - y / 100 + y / 400; };  // in 1..y
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const std::int64_t days = 365LL * (year - 1970) + leapYearsTo(year - 1) - leapYearsTo(1969) +
                            kDaysBefore[month - 1] + (leap && month > 2 ? 1 : 0) + day - 1;
  const std::int64_t minutes = (days * 24 + hour) * 60 + minute - *zone;
  if (minutes < 0 || minutes > INT32_MAX) return std::nullopt;
  return WrittenTime{static_cast<std::int32_t>(minutes), static_cast<std::int16_t>(*zone)};
}

MessageFieldViews ResolveMessageFieldViews(const MessageHeader& header,
                                           const HeadersDatEntry* section,
                                           const KludgeBlock* kludges) {
  MessageFieldViews fields;
  std::string_view headerFields[3];
  for (std::size_t i = 0; i < 3; ++i) headerFields[i] = StoredNameField(header, kFields[i].offset);
  // Each field of the section is judged on its own: a Sender: written
  // before the BBS made the header's From "name@address" for netmail, or a
  // field too long for the header's rules, leaves the others in use, and
  // the section's character set and ids. A section none of whose fields
  // stands for the header's belongs to another message.
  bool taken[3] = {false, false, false};
  if (section) {
    bool present = false;
    for (std::size_t i = 0; i < 3; ++i) {
      const std::string_view value = section->*kFields[i].section;
      present = present || !value.empty();
      taken[i] = !value.empty() && FieldStandsFor(headerFields[i], value);
    }
    if (present && !taken[0] && !taken[1] && !taken[2]) section = nullptr;
  }
  for (std::size_t i = 0; i < 3; ++i) {
    std::string_view chosen = headerFields[i];
    if (taken[i] && section) {
      chosen = section->*kFields[i].section;
    } else if (kludges) {
      // A line under a shorter header field is the writer's text ("To: all
      // members of the club,"), on every path that reads the lines.
      const std::string_view value = KludgeValue(*kludges, kFields[i].kludge);
      if (QwkeLineStandsFor(headerFields[i], value)) chosen = value;
    }
    fields.*kFields[i].field = WithoutTrailingBlanks(chosen);
  }
  fields.section = section;
  if (section) {
    fields.utf8 = section->utf8;
    fields.messageId = section->messageId;
    fields.inReplyTo = section->inReplyTo;
  }
  if (kludges) {
    if (fields.messageId.empty()) fields.messageId = KludgeValue(*kludges, KludgeKind::MessageId);
    if (fields.inReplyTo.empty()) fields.inReplyTo = KludgeValue(*kludges, KludgeKind::Reply);
  }
  return fields;
}

MessageFields ResolveMessageFields(const MessageHeader& header, const HeadersDatEntry* section,
                                   const KludgeBlock* kludges) {
  const MessageFieldViews views = ResolveMessageFieldViews(header, section, kludges);
  MessageFields fields;
  fields.to = std::string(views.to);
  fields.from = std::string(views.from);
  fields.subject = std::string(views.subject);
  fields.utf8 = views.utf8;
  fields.messageId = std::string(views.messageId);
  fields.inReplyTo = std::string(views.inReplyTo);
  // Without an accepted section, zoneMinutes stays empty rather than 0, which would mean UTC.
  if (views.section) fields.zoneMinutes = ZoneMinutes(views.section->whenWritten);
  return fields;
}

}  // namespace tavro
