#include "reader/files/kludge_lines.h"

#include <algorithm>

#include "reader/files/message_fields.h"
#include "reader/files/message_text_source.h"

namespace tavro {
namespace {

struct Keyword {
  std::string_view prefix;  // what the line starts with, its colon included
  KludgeKind kind;
  bool qwkeOnly;
};

// Spelled as the writers spell them: a line "to: ..." is a person's text.
constexpr Keyword kKeywords[] = {
    {"To:", KludgeKind::LongTo, true},           {"From:", KludgeKind::LongFrom, true},
    {"Subject:", KludgeKind::LongSubject, true}, {"@VIA:", KludgeKind::Via, false},
    {"@MSGID:", KludgeKind::MessageId, false},   {"@REPLY:", KludgeKind::Reply, false},
    {"@TZ:", KludgeKind::TimeZone, false},       {"@REPLYTO:", KludgeKind::ReplyTo, false},
};

constexpr char kControlMark = '\x01';

std::string_view TrimBlanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Keywords of FidoNet's kludge lines are capitals, digits and hyphens,
// except the route line's "Via". Anything else after a 0x01 at a line's
// start (a lower-case letter, "HHello") is a Ctrl-A attribute code and its
// text: the line is the message's own.
bool KludgeKeyword(std::string_view keyword) {
  if (keyword == "Via") return true;
  for (const char c : keyword) {
    if (!(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9') && c != '-' && c != '_') return false;
  }
  return true;
}

// Where a QWKE line's value goes in the header.
std::size_t HeaderOffsetOf(KludgeKind kind) {
  return kind == KludgeKind::LongTo     ? header::kTo
         : kind == KludgeKind::LongFrom ? header::kFrom
                                        : header::kSubject;
}

// The line as a kludge line, or false when it is text. With `header`, a
// QWKE line counts only where it stands for the header's field.
bool Classify(std::string_view line, bool qwke, const MessageHeader* header, KludgeLine& kludge) {
  kludge.line = line;
  if (!line.empty() && line.front() == kControlMark) {
    // 0x01 KEYWORD: value, or 0x01 KEYWORD value (the older ones have no colon).
    const std::string_view rest = line.substr(1);
    const std::size_t end = std::min(rest.find(':'), rest.find(' '));
    const std::string_view keyword = rest.substr(0, end);
    if (!KludgeKeyword(keyword)) return false;
    kludge.kind = keyword == "MSGID"                          ? KludgeKind::MessageId
                  : keyword == "REPLY"                        ? KludgeKind::Reply
                  : keyword == "CHRS" || keyword == "CHARSET" ? KludgeKind::Charset
                                                              : KludgeKind::Control;
    kludge.value =
        end == std::string_view::npos ? std::string_view() : TrimBlanks(rest.substr(end + 1));
    return true;
  }
  for (const Keyword& keyword : kKeywords) {
    if ((qwke || !keyword.qwkeOnly) && StartsWith(line, keyword.prefix)) {
      kludge.kind = keyword.kind;
      kludge.value = TrimBlanks(line.substr(keyword.prefix.size()));
      return !keyword.qwkeOnly || !header ||
             QwkeLineStandsFor(StoredNameField(*header, HeaderOffsetOf(keyword.kind)),
                               kludge.value);
    }
  }
  return false;
}

KludgeBlock Split(std::string_view text, bool qwke, const MessageHeader* header) {
  KludgeBlock block;
  std::size_t position = 0;
  while (position < text.size()) {
    // Looking no further than the longest line keeps a text of one endless
    // line from being searched over and over.
    const std::size_t window = std::min(text.size() - position, kMaxKludgeLineLength + 1);
    std::size_t end = position;
    while (end < position + window && !IsLineEndByte(static_cast<unsigned char>(text[end]))) ++end;
    if (end - position > kMaxKludgeLineLength) break;
    std::size_t next = end;
    if (next < text.size()) {
      const bool pair = text[next] == '\r' && next + 1 < text.size() && text[next + 1] != '\r' &&
                        IsLineEndByte(static_cast<unsigned char>(text[next + 1]));
      next += pair ? 2 : 1;
    }
    const std::string_view line = text.substr(position, end - position);
    KludgeLine kludge;
    if (Classify(line, qwke, header, kludge)) {
      block.lines.push_back(kludge);
      position = next;
      continue;
    }
    if (!block.lines.empty() && TrimBlanks(line).empty()) position = next;
    break;
  }
  block.kludges = text.substr(0, position);
  block.shown = text.substr(position);
  return block;
}

}  // namespace

KludgeBlock SplitKludgeLines(std::string_view text, bool qwke) {
  return Split(text, qwke, nullptr);
}

KludgeBlock SplitMessageKludgeLines(std::string_view text, const MessageHeader& header, bool qwke) {
  return Split(text, qwke, &header);
}

bool NamesUtf8(std::string_view charsetValue) {
  const std::string_view identifier = charsetValue.substr(0, charsetValue.find_first_of(" \t"));
  const auto is = [identifier](std::string_view name) {
    if (identifier.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      const char c = identifier[i];
      if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != name[i]) return false;
    }
    return true;
  };
  return is("UTF-8") || is("UTF8");
}

std::string_view KludgeValue(const KludgeBlock& block, KludgeKind kind) {
  for (const KludgeLine& line : block.lines) {
    if (line.kind == kind) return line.value;
  }
  return {};
}

}  // namespace tavro
