// Kludge lines: the control lines that BBS and network software put at the
// top of a message text for other programs. The reader hides them from the
// shown text, keeps them for a key that shows them and for Copy, and takes
// long fields and message ids from them.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "reader/files/messages_dat.h"

namespace tavro {

enum class KludgeKind {
  LongTo,       // "To: " (QWKE packets only)
  LongFrom,     // "From: " (QWKE packets only)
  LongSubject,  // "Subject: " (QWKE packets only)
  Via,          // "@VIA:": the network route the message came by
  MessageId,    // "@MSGID:", or 0x01 "MSGID:"
  Reply,        // "@REPLY:", or 0x01 "REPLY:": the id of the message answered
  TimeZone,     // "@TZ:": the writer's time zone, as the BBS codes it
  ReplyTo,      // "@REPLYTO:": where replies should go
  Charset,      // 0x01 "CHRS:" or 0x01 "CHARSET:": the character set of the text
  Control,      // any other line that starts with 0x01
};

struct KludgeLine {
  KludgeKind kind = KludgeKind::Control;
  std::string_view line;   // the whole line, without its line end
  std::string_view value;  // after the keyword, blanks around it removed
};

// A text split at the end of its kludge lines. The views point into the
// text that was split.
struct KludgeBlock {
  std::string_view kludges;       // the top of the text the lines take, line ends included
  std::string_view shown;         // the rest: what the reading window shows
  std::vector<KludgeLine> lines;  // in text order
};

// Longest line taken for a kludge line; a longer one is text.
constexpr std::size_t kMaxKludgeLineLength = 1024;

// The kludge lines at the top of `text`: the lines from its start, one after
// another, that are one of the kinds above, in any order. The "To:",
// "From:" and "Subject:" lines of QWKE count only when `qwke` is true (the
// packet is QWKE). A line ends at 0xE3, a line feed or a carriage return
// (a carriage return just before one of the other two is part of that
// line end). One blank line after the last kludge line belongs to them, as
// QWKE writes one there.
KludgeBlock SplitKludgeLines(std::string_view text, bool qwke);

// The same for the text of a received message with this header: in a QWKE
// packet a "To:", "From:" or "Subject:" line counts only where it gives the
// whole of the header's field (QwkeLineStandsFor), as a QWKE door writes
// one only then. Any other such line is the writer's own text ("To: all
// members of the club,", "From: 1:14/931.7"): it and what follows it are
// shown.
KludgeBlock SplitMessageKludgeLines(std::string_view text, const MessageHeader& header, bool qwke);

// The value of the first line of this kind, empty when there is none.
std::string_view KludgeValue(const KludgeBlock& block, KludgeKind kind);

// Whether the value of a Charset line ("UTF-8 4": an identifier, then a
// level) names UTF-8, in either spelling, ignoring case.
bool NamesUtf8(std::string_view charsetValue);

}  // namespace tavro
