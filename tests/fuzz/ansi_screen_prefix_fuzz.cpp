// The ANSI screen drawn a piece at a time: for a text that only moves
// forward (characters, tabs, line feeds and colour changes, wrapping at the
// last column), what a prefix of it draws stays as the whole text draws it.
// Every row the prefix has left is the same row in the whole text's screen,
// and the row it ends on differs only where the prefix left it blank.
//
// Input: two bytes (little-endian) choosing where the prefix ends, then the
// text. A carriage return becomes a blank, and an escape that starts no
// colour change a dot, so that nothing in the text moves back; a prefix
// ends before a colour change it would cut.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "reader/reading/ansi_screen.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_input.h"

namespace tavro {
namespace {

// The length of the colour change at text[at], or 0.
std::size_t ColourChange(const std::string& text, std::size_t at) {
  if (at + 1 >= text.size() || text[at + 1] != '[') return 0;
  for (std::size_t i = at + 2; i < text.size() && i < at + kAnsiMaxSequence; ++i) {
    const char c = text[i];
    if (c == 'm') return i + 1 - at;
    if ((c < '0' || c > '9') && c != ';') return 0;
  }
  return 0;
}

// The text made to move forward only, and the prefix's end moved to the
// start of a colour change it would cut.
std::string MovingForward(std::string text, std::size_t& cut) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') text[i] = ' ';
    if (text[i] != '\x1b') continue;
    const std::size_t length = ColourChange(text, i);
    if (length == 0) text[i] = '.';
    if (cut > i && cut < i + length) cut = i;
  }
  return text;
}

bool SameCell(const AnsiCell& a, const AnsiCell& b) {
  return a.character == b.character && a.attribute == b.attribute;
}

}  // namespace
}  // namespace tavro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavro;
  fuzz::FuzzInput input(data, size);
  std::size_t cut = input.Word();
  std::string text = input.Rest();
  cut %= text.size() + 1;
  text = MovingForward(std::move(text), cut);
  const std::string prefix = text.substr(0, cut);
  const AnsiScreen whole = RenderAnsi(text);
  const AnsiScreen part = RenderAnsi(prefix);
  FUZZ_CHECK(part.rows <= whole.rows);
  FUZZ_CHECK(!part.cut || whole.cut);
  const AnsiCell blank;
  for (std::size_t row = 0; row < part.rows; ++row) {
    for (std::size_t column = 0; column < kAnsiColumns; ++column) {
      const AnsiCell& drawn = part.At(row, column);
      const bool lastRow = row + 1 == part.rows;
      if (!lastRow || !SameCell(drawn, blank)) FUZZ_CHECK(SameCell(drawn, whole.At(row, column)));
    }
  }
  return 0;
}
