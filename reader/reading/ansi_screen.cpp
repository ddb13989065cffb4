#include "reader/reading/ansi_screen.h"

#include <algorithm>
#include <cstring>

namespace tavro {
namespace {

constexpr unsigned char kEscape = 0x1B;
constexpr unsigned char kLineEnd = 0xE3;
constexpr std::size_t kLastColumn = kAnsiColumns - 1;
constexpr std::size_t kScreenRows = 25;
constexpr int kMaxParameterValue = 9999;
// ANSI numbers its colours red-first, CGA blue-first.
constexpr unsigned char kCgaColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A control sequence: ESC [, parameter bytes, intermediate bytes, a final byte.
struct Sequence {
  std::size_t length = 0;  // from the escape to the final byte, both included
  char final = 0;
  bool privateMarker = false;  // "ESC [ ?": a terminal mode, not drawn
  std::size_t count = 0;
  int parameters[kAnsiMaxParameters] = {};

  // Missing and 0 both take the default, as the cursor commands count.
  int Count(std::size_t i) const { return i < count && parameters[i] > 0 ? parameters[i] : 1; }
  int Value(std::size_t i) const { return i < count ? parameters[i] : 0; }
};

// The complete sequence at text[start] (an escape followed by '['), or
// false when it is broken: a byte that belongs in no sequence, more
// parameters or bytes than the limits, or the text ending first.
bool ParseSequence(std::string_view text, std::size_t start, Sequence& sequence) {
  const std::size_t limit = std::min(text.size(), start + kAnsiMaxSequence);
  std::size_t position = start + 2;
  int value = 0;
  bool open = false;  // a parameter has begun (digits or a separator seen)
  if (position < limit && text[position] >= 0x3C && text[position] <= 0x3F) {
    sequence.privateMarker = true;
    ++position;
  }
  for (; position < limit; ++position) {
    const auto c = static_cast<unsigned char>(text[position]);
    if (c >= '0' && c <= '9') {
      value = std::min(value * 10 + (c - '0'), kMaxParameterValue);
      open = true;
    } else if (c == ';') {
      if (sequence.count == kAnsiMaxParameters) return false;
      sequence.parameters[sequence.count++] = value;
      value = 0;
      open = true;
    } else if (c >= 0x20 && c <= 0x3F) {
      // Intermediate bytes and the other parameter bytes: allowed, unused.
    } else if (c >= 0x40 && c <= 0x7E) {
      if (open) {
        if (sequence.count == kAnsiMaxParameters) return false;
        sequence.parameters[sequence.count++] = value;
      }
      sequence.final = static_cast<char>(c);
      sequence.length = position + 1 - start;
      return true;
    } else {
      return false;
    }
  }
  return false;
}

bool Understood(const Sequence& sequence) {
  return !sequence.privateMarker && std::strchr("mHfABCDJKsu", sequence.final) != nullptr;
}

class Player {
 public:
  AnsiScreen Play(std::string_view text) {
    for (std::size_t i = 0; i < text.size() && !screen_.cut;) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c == kEscape && i + 1 < text.size()) {
        const char next = text[i + 1];
        Sequence sequence;
        if (next == '[' && ParseSequence(text, i, sequence)) {
          if (!sequence.privateMarker) Apply(sequence);
          i += sequence.length;
          continue;
        }
        if (next == '7' || next == '8') {
          next == '7' ? Save() : Restore();
          i += 2;
          continue;
        }
      }
      if (c == '\n' || c == kLineEnd) {
        NextLine();
      } else if (c == '\r') {
        column_ = 0;
        pendingWrap_ = false;
      } else if (c == '\t') {
        Tab();
      } else {
        Put(c);
      }
      ++i;
    }
    return Finish();
  }

 private:
  void Put(unsigned char c) {
    if (pendingWrap_) NextLine();
    if (screen_.cut) return;
    Reach(row_);
    screen_.cells[row_ * kAnsiColumns + column_] = {c, attribute_};
    // The last column keeps the cursor until the next character, so that a
    // line of exactly 80 followed by a line end takes one line, not two.
    if (column_ == kLastColumn) {
      pendingWrap_ = true;
    } else {
      ++column_;
    }
  }

  // A tab moves to the next multiple of 8 as far as the last column; one at
  // the last column, or past it, wraps as a character there would.
  void Tab() {
    if (pendingWrap_) NextLine();
    if (column_ == kLastColumn) {
      pendingWrap_ = true;
    } else {
      column_ = std::min(kLastColumn, (column_ / 8 + 1) * 8);
    }
  }

  // The start of the next line; at the screen's bottom the screen moves down
  // one row over the text, the rows above it staying as they are.
  void NextLine() {
    pendingWrap_ = false;
    column_ = 0;
    if (row_ + 1 == kAnsiMaxRows) {
      screen_.cut = true;
      return;
    }
    ++row_;
    if (row_ > Bottom()) top_ = row_ - (kScreenRows - 1);
  }

  std::size_t Bottom() const { return top_ + kScreenRows - 1; }

  // Rows up to `row` exist.
  void Reach(std::size_t row) {
    if (row >= rowsMade_) {
      rowsMade_ = row + 1;
      screen_.cells.resize(rowsMade_ * kAnsiColumns);
    }
  }

  // The cursor is kept as terminals keep it: on the screen, not in the text.
  void Save() {
    savedRow_ = row_ - top_;
    savedColumn_ = column_;
  }
  void Restore() {
    row_ = top_ + savedRow_;
    column_ = savedColumn_;
    pendingWrap_ = false;
  }

  // Cells [from, to) in row-after-row order blanked in the current colours.
  // Rows not made yet are blank already unless the colours are not the
  // default ones.
  void Erase(std::size_t from, std::size_t to) {
    if (attribute_ != kAnsiDefaultAttribute && to > 0) Reach((to - 1) / kAnsiColumns);
    to = std::min(to, screen_.cells.size());
    const AnsiCell blank{' ', attribute_};
    for (std::size_t i = from; i < to; ++i) screen_.cells[i] = blank;
  }

  void EraseDisplay(int mode) {
    const std::size_t screenStart = top_ * kAnsiColumns;
    const std::size_t screenEnd = (Bottom() + 1) * kAnsiColumns;
    const std::size_t cursor = row_ * kAnsiColumns + column_;
    if (mode == 0) Erase(cursor, screenEnd);
    if (mode == 1) Erase(screenStart, cursor + 1);
    if (mode == 2) {
      // As the PC's own console driver does: blank, then home.
      Erase(screenStart, screenEnd);
      row_ = top_;
      column_ = 0;
      pendingWrap_ = false;
    }
  }

  void EraseLine(int mode) {
    const std::size_t start = row_ * kAnsiColumns;
    if (mode == 0) Erase(start + column_, start + kAnsiColumns);
    if (mode == 1) Erase(start, start + column_ + 1);
    if (mode == 2) Erase(start, start + kAnsiColumns);
  }

  void Apply(const Sequence& s) {
    const auto count = static_cast<std::size_t>(s.Count(0));
    if (std::strchr("ABCDHf", s.final)) pendingWrap_ = false;
    switch (s.final) {
      case 'm':
        Select(s);
        break;
      case 'A':
        row_ = std::max(top_, row_ - std::min(count, row_));
        break;
      case 'B':
        row_ = std::min(row_ + count, Bottom());
        break;
      case 'C':
        column_ = std::min(column_ + count, kLastColumn);
        break;
      case 'D':
        column_ = column_ - std::min(count, column_);
        break;
      case 'H':
      case 'f':
        row_ = top_ + std::min(count, kScreenRows) - 1;
        column_ = std::min(static_cast<std::size_t>(s.Count(1)), kAnsiColumns) - 1;
        break;
      case 'J':
        EraseDisplay(s.Value(0));
        break;
      case 'K':
        EraseLine(s.Value(0));
        break;
      case 's':
        Save();
        break;
      case 'u':
        Restore();
        break;
      default:
        break;
    }
  }

  void Select(const Sequence& s) {
    const std::size_t count = std::max<std::size_t>(s.count, 1);
    for (std::size_t i = 0; i < count; ++i) {
      const int code = s.Value(i);
      if (code == 0) {
        foreground_ = 7;
        background_ = 0;
        bold_ = blink_ = brightBackground_ = reverse_ = false;
      } else if (code == 1) {
        bold_ = true;
      } else if (code == 2 || code == 22) {
        bold_ = false;
      } else if (code == 5 || code == 6) {
        blink_ = true;
      } else if (code == 25) {
        blink_ = false;
      } else if (code == 7) {
        reverse_ = true;
      } else if (code == 27) {
        reverse_ = false;
      } else if (code >= 30 && code <= 37) {
        foreground_ = kCgaColour[code - 30];
      } else if (code == 39) {
        foreground_ = 7;
      } else if (code >= 40 && code <= 47) {
        background_ = kCgaColour[code - 40];
        brightBackground_ = false;
      } else if (code == 49) {
        background_ = 0;
        brightBackground_ = false;
      } else if (code >= 90 && code <= 97) {
        foreground_ = static_cast<unsigned char>(kCgaColour[code - 90] | 8);
      } else if (code >= 100 && code <= 107) {
        background_ = kCgaColour[code - 100];
        brightBackground_ = true;
      } else if (code == 38 || code == 48) {
        // A colour of 256 or of millions, which a CGA screen lacks: its
        // numbers are not codes of their own.
        const int mode = s.Value(i + 1);
        i += mode == 5 ? 2 : mode == 2 ? 4 : 0;
      }
    }
    unsigned char foreground = static_cast<unsigned char>(foreground_ | (bold_ ? 8 : 0));
    unsigned char background = background_;
    if (reverse_) {
      // The brightness stays with the characters.
      const auto swapped = static_cast<unsigned char>(background | (foreground & 8));
      background = foreground & 7;
      foreground = swapped;
    }
    attribute_ = static_cast<unsigned char>((blink_ || brightBackground_ ? 0x80 : 0) |
                                            background << 4 | foreground);
  }

  AnsiScreen Finish() {
    std::size_t rows = rowsMade_;
    const AnsiCell blank;
    while (rows > 0) {
      const auto begin =
          screen_.cells.begin() + static_cast<std::ptrdiff_t>((rows - 1) * kAnsiColumns);
      const bool empty = std::all_of(begin, begin + kAnsiColumns, [&blank](const AnsiCell& cell) {
        return cell.character == blank.character && cell.attribute == blank.attribute;
      });
      if (!empty) break;
      --rows;
    }
    screen_.rows = rows;
    screen_.cells.resize(rows * kAnsiColumns);
    return std::move(screen_);
  }

  AnsiScreen screen_;
  std::size_t rowsMade_ = 0;
  std::size_t top_ = 0;  // the screen's first row in the text's rows
  std::size_t row_ = 0;  // the cursor, in the text's rows
  std::size_t column_ = 0;
  bool pendingWrap_ = false;
  std::size_t savedRow_ = 0;  // on the screen
  std::size_t savedColumn_ = 0;
  unsigned char foreground_ = 7;  // CGA colour, 0-15
  unsigned char background_ = 0;  // CGA colour, 0-7
  bool bold_ = false;
  bool blink_ = false;
  bool brightBackground_ = false;
  bool reverse_ = false;
  unsigned char attribute_ = kAnsiDefaultAttribute;
};

}  // namespace

AnsiScreen RenderAnsi(std::string_view text) { return Player().Play(text); }

bool HoldsAnsi(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const void* found = std::memchr(text.data() + i, kEscape, text.size() - i);
    if (!found) return false;
    i = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    Sequence sequence;
    if (i + 1 < text.size() && text[i + 1] == '[' && ParseSequence(text, i, sequence) &&
        Understood(sequence)) {
      return true;
    }
  }
  return false;
}

}  // namespace tavro
