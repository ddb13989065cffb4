// ANSI colour and cursor sequences in a message text, played as a BBS
// caller's terminal shows them: an 80 x 25 screen that moves down over the
// text as lines are added, the rows it leaves above staying as they are.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tavro {

// A CGA text attribute: bits 0-3 the foreground colour (bit 3 bright),
// bits 4-6 the background, bit 7 blink, or a bright background where the
// screen shows 16 background colours. Colours in CGA order: 0 black, 1
// blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey, 8-15
// their bright forms.
constexpr unsigned char kAnsiDefaultAttribute = 0x07;

struct AnsiCell {
  unsigned char character = ' ';  // a CP437 byte
  unsigned char attribute = kAnsiDefaultAttribute;
};

constexpr std::size_t kAnsiColumns = 80;
// Rows the text grows to at most; what comes after them is dropped.
constexpr std::size_t kAnsiMaxRows = 4096;
// A sequence longer than this, or with more parameters, is broken.
constexpr std::size_t kAnsiMaxSequence = 64;
constexpr std::size_t kAnsiMaxParameters = 16;

struct AnsiScreen {
  std::size_t rows = 0;         // up to the last row holding anything but blanks
  std::vector<AnsiCell> cells;  // rows * kAnsiColumns, row after row
  bool cut = false;             // output went past kAnsiMaxRows and was dropped

  const AnsiCell& At(std::size_t row, std::size_t column) const {
    return cells[row * kAnsiColumns + column];
  }
};

// The text played onto an empty screen (light grey on black, the cursor at
// the top left). Understood: SGR (0 reset, 1 bold, 2/22 normal, 5/6 blink,
// 25, 7 reverse, 27, 30-37, 39, 40-47, 49, 90-97, 100-107; 38 and 48
// with the numbers of their colour are passed over), cursor up,
// down, forward and back, position (H and f, counted from the screen's
// top), erase in display (2 also homes the cursor) and in line, and saving
// and restoring the cursor (CSI s/u, ESC 7/8); the cursor stays on the
// screen. Other complete sequences do nothing. A line feed or 0xE3 (the
// format's line end) starts the next line, a carriage return goes to the
// line's start, a tab to the next multiple of 8 (at most the last column); a character or
// a tab after column 80 goes on at the next line's start. An escape that starts no complete
// sequence within kAnsiMaxSequence bytes shows as a character, and what
// follows it as text. Every other byte is a character, as the code page
// shows it.
AnsiScreen RenderAnsi(std::string_view text);

// Whether the text holds at least one complete sequence of those RenderAnsi
// understands, and so should be shown rendered.
bool HoldsAnsi(std::string_view text);

}  // namespace tavro
