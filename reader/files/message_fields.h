// The fields a message shows: the 25 characters of its header, or the whole
// field where HEADERS.DAT or a QWKE kludge line gives one that can stand for
// them, with the message's character set, ids and time zone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "reader/files/headers_dat.h"
#include "reader/files/kludge_lines.h"
#include "reader/files/messages_dat.h"

namespace tavro {

// Longest field taken from HEADERS.DAT or a kludge line.
constexpr std::size_t kMaxLongField = 255;

// A header's To, From or Subject field (`offset`) as it shows: up to its
// first zero byte, less its trailing blanks; a view into the header.
std::string_view StoredNameField(const MessageHeader& header, std::size_t offset);

// Whether `longField` may stand for the header's `headerField`: not empty,
// at most kMaxLongField bytes, no control bytes, at least as long as the
// header's field (trailing blanks aside), and beginning with it where both
// are ASCII, ignoring case (the header holds the first 25 bytes, and a door
// may have written them in capitals or in another character set).
bool LongFieldFits(std::string_view headerField, std::string_view longField);

// Whether a QWKE "To:", "From:" or "Subject:" line's `value` is the whole
// of the header's field (`headerField`, as StoredNameField gives it): a
// QWKE door writes such a line only for a field longer than the header's
// 25 characters, which then are full and hold its start.
bool QwkeLineStandsFor(std::string_view headerField, std::string_view value);

// What a window shows of a field: at most kMaxLongField bytes, cut before
// a UTF-8 character it would split when `utf8`. The field itself stays
// whole for a reply.
std::string_view ShownPart(std::string_view field, bool utf8);

// When a message was written, as its section's WhenWritten says: UTC in
// minutes since 1970, and the writer's offset east of UTC.
struct WrittenTime {
  std::int32_t utcMinutes = 0;
  std::int16_t zoneMinutes = 0;
};
// nullopt unless `whenWritten` (ISO 8601, basic "20211128101530-0600" or
// extended "2021-11-28T10:15:30-06:00") holds a date, a time and an offset.
std::optional<WrittenTime> WrittenTimeOf(std::string_view whenWritten);

struct MessageFields {
  std::string to;
  std::string from;
  std::string subject;
  bool utf8 = false;  // the fields and the text are UTF-8, not CP437
  std::string messageId;
  std::string inReplyTo;           // the id of the message answered
  std::optional<int> zoneMinutes;  // east of UTC, of the time written
};

// What ResolveMessageFields decides, as views into the header, the section
// and the kludge lines (valid as long as they are), for the loops over a
// whole view that keep only what differs from the header.
struct MessageFieldViews {
  std::string_view to;
  std::string_view from;
  std::string_view subject;
  const HeadersDatEntry* section = nullptr;  // the section used, or nullptr
  bool utf8 = false;
  std::string_view messageId;
  std::string_view inReplyTo;
};
MessageFieldViews ResolveMessageFieldViews(const MessageHeader& header,
                                           const HeadersDatEntry* section,
                                           const KludgeBlock* kludges);

// The fields of the message with this header. `section` is its HEADERS.DAT
// section, or nullptr; each of its Sender, To and Subject is used where it
// stands for the header's field (LongFieldFits, of any length), and the
// section is not used at all when it has such fields and none of them does
// (it belongs to some other message). `kludges` are the kludge lines at
// the top of its text, or nullptr when the text is not at hand. A field
// comes from the section, else from a QWKE line, else from the header; the
// ids from the section, else from the kludge lines.
MessageFields ResolveMessageFields(const MessageHeader& header, const HeadersDatEntry* section,
                                   const KludgeBlock* kludges);

}  // namespace tavro
