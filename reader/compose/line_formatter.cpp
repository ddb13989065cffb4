#include "reader/compose/line_formatter.h"

#include <cstddef>

namespace tavro {
namespace {

constexpr int kTabStop = 8;

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// A byte that goes on a UTF-8 character begun before it.
bool Continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The columns a text takes: a byte each, or a character each in UTF-8.
int Columns(std::string_view text, bool utf8) {
  int columns = 0;
  for (const char c : text) columns += utf8 && Continues(c) ? 0 : 1;
  return columns;
}

// Where the piece of a line starting at `start`, `column` columns in, breaks
// for a line of `limit` columns; `end` is the line's end (its line end or
// the end of the text), returned when the rest fits.
std::size_t FindBreak(std::string_view text, std::size_t start, std::size_t end, int column,
                      int limit, bool utf8) {
  constexpr std::size_t kNone = std::string_view::npos;
  std::size_t candidate = kNone;
  std::size_t at = start;
  for (; column < limit; ++at) {
    if (at == end) return at;
    const char c = text[at];
    if (c == '\t') {
      // A tab on a tab stop (column 0 included) adds nothing.
      column = (column + kTabStop - 1) / kTabStop * kTabStop;
      candidate = at;
    } else {
      if (c == ' ' || c == '-') candidate = at;
      if (!(utf8 && Continues(c))) ++column;
    }
  }
  // A word longer than the line ends at the last character looked at,
  // whole.
  while (utf8 && at < end && Continues(text[at])) ++at;
  return candidate != kNone ? candidate : at - 1;
}

bool OnlyBlanksAndTabs(std::string_view line) {
  for (const char c : line) {
    if (!IsBlankOrTab(c)) return false;
  }
  return true;
}

}  // namespace

std::string_view LeadingQuote(std::string_view line) {
  // Each level: a blank or two, initials (at most kMaxInitials bytes, none
  // of them a blank or an angle bracket), ">" and the blanks after it.
  constexpr std::size_t kMaxBlanks = 2, kMaxInitials = 8;
  std::size_t quoteEnd = 0;
  for (std::size_t at = 0;;) {
    const std::size_t levelStart = at;
    while (at < line.size() && at - levelStart < kMaxBlanks && line[at] == ' ') ++at;
    const std::size_t initials = at;
    while (at < line.size() && at - initials < kMaxInitials && !IsWhiteSpace(line[at]) &&
           line[at] != '>' && line[at] != '<') {
      ++at;
    }
    if (at == line.size() || line[at] != '>') return line.substr(0, quoteEnd);
    ++at;
    while (at < line.size() && line[at] == ' ') ++at;
    quoteEnd = at;
  }
}

void FormatLines(std::string_view text, int width, const std::function<void(char)>& output,
                 std::string_view prefix, bool utf8) {
  const auto emitPrefix = [&] {
    for (const char c : prefix) output(c);
  };
  const int usable = width - (prefix.empty() ? 0 : Columns(prefix, utf8) + 1);
  // Even a width without room for text takes one character, so every line
  // moves on.
  const int limit = usable - 1 > 0 ? usable - 1 : 1;
  emitPrefix();
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t lineEnd = text.find('\n', at);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    const std::string_view line = text.substr(at, lineEnd - at);
    // A line of blanks and tabs that ends becomes an empty line.
    if (lineEnd == text.size() || !OnlyBlanksAndTabs(line)) {
      // Every piece of a quoted line starts with its quote, where the quote
      // leaves room for the text.
      std::string_view quote = LeadingQuote(line);
      if (Columns(quote, utf8) * 2 > limit) quote = {};
      at += quote.size();
      for (;;) {
        for (const char c : quote) output(c);
        const std::size_t split = FindBreak(text, at, lineEnd, Columns(quote, utf8), limit, utf8);
        for (; at < split; ++at) output(text[at]);
        if (split == lineEnd) break;
        const char c = text[split];
        if (!IsWhiteSpace(c)) output(c);
        at = split + 1;
        while (at < lineEnd && IsWhiteSpace(text[at])) ++at;
        if (at == lineEnd) {
          // Only blanks after the break: the line ends there.
          if (lineEnd == text.size()) {
            output('\n');
            emitPrefix();
          }
          break;
        }
        output('\n');
        emitPrefix();
      }
    }
    if (lineEnd == text.size()) return;
    output('\n');
    emitPrefix();
    at = lineEnd + 1;
  }
}

std::string FormatText(std::string_view text, int width, std::string_view prefix, bool utf8) {
  std::string out;
  out.reserve(text.size() + text.size() / 8 + prefix.size() + 16);
  FormatLines(
      text, width, [&out](char c) { out += c; }, prefix, utf8);
  return out;
}

}  // namespace tavro
