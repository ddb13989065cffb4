#include "reader/compose/line_formatter.h"

#include <cstddef>

namespace tavro {
namespace {

constexpr int kTabStop = 8;

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A line end that stays one: the next line is indented, empty, or missing.
bool IsHardLineEnd(std::string_view text, std::size_t at) {
  const std::size_t next = at + 1;
  return next == text.size() || text[next] == ' ' || text[next] == '\t' || text[next] == '\n';
}

// Where the line starting at `start` breaks, for `usable` columns. The end of
// the text is a position too (text.size()).
std::size_t FindBreak(std::string_view text, std::size_t start, int usable) {
  // Even a width without room for text looks at one character, so every
  // line moves on.
  const int limit = usable - 1 > 0 ? usable - 1 : 1;
  constexpr std::size_t kNone = std::string_view::npos;
  std::size_t candidate = kNone;
  int column = 0;
  std::size_t at = start;
  for (; column < limit; ++at) {
    if (at == text.size()) return at;
    const char c = text[at];
    if (c == '\t') {
      // A tab on a tab stop (column 0 included) adds nothing.
      column = (column + kTabStop - 1) / kTabStop * kTabStop;
      candidate = at;
    } else if (c == '\n') {
      candidate = at;
      if (IsHardLineEnd(text, at)) return at;
      ++column;
    } else {
      if (c == ' ' || c == '-') candidate = at;
      ++column;
    }
  }
  // A word longer than the line ends at the last character looked at.
  return candidate != kNone ? candidate : at - 1;
}

// The following line holds only blanks and tabs and has a line end: its
// position, else npos.
std::size_t EmptyLineEnd(std::string_view text, std::size_t lineEnd) {
  std::size_t at = lineEnd + 1;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at < text.size() && text[at] == '\n' ? at : std::string_view::npos;
}

}  // namespace

void FormatLines(std::string_view text, int width, const std::function<void(char)>& output,
                 std::string_view prefix) {
  const auto emitPrefix = [&] {
    for (const char c : prefix) output(c);
  };
  const int usable = width - (prefix.empty() ? 0 : static_cast<int>(prefix.size()) + 1);
  emitPrefix();
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t split = FindBreak(text, at, usable);
    for (; at < split; ++at) output(text[at] == '\n' ? ' ' : text[at]);
    if (split == text.size()) return;
    const char c = text[split];
    if (!IsWhiteSpace(c)) output(c);
    if (c == '\n') {
      // Each empty line becomes a line holding only the prefix.
      for (std::size_t next; (next = EmptyLineEnd(text, split)) != std::string_view::npos;) {
        output('\n');
        emitPrefix();
        split = next;
      }
    }
    output('\n');
    emitPrefix();
    at = split + 1;
    if (c != '\n') {
      while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    }
  }
}

std::string FormatText(std::string_view text, int width, std::string_view prefix) {
  std::string out;
  out.reserve(text.size() + text.size() / 8 + prefix.size() + 16);
  FormatLines(
      text, width, [&out](char c) { out += c; }, prefix);
  return out;
}

}  // namespace tavro
