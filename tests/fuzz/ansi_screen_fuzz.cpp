// The ANSI screen over fuzzed texts: the screen holds whole rows up to the
// last one used, never more than its limit; and a text without escapes,
// line ends or tabs lies on it character by character, row after row, in
// the default colours.
//
// Input: the text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "reader/reading/ansi_screen.h"
#include "tests/fuzz/fuzz_check.h"

namespace tavro {
namespace {

bool MovesTheCursor(unsigned char c) {
  return c == 0x1B || c == '\n' || c == '\r' || c == '\t' || c == 0xE3;
}

bool BlankRow(const AnsiScreen& screen, std::size_t row) {
  for (std::size_t column = 0; column < kAnsiColumns; ++column) {
    if (screen.At(row, column).character != ' ') return false;
  }
  return true;
}

}  // namespace
}  // namespace tavro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavro;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const AnsiScreen screen = RenderAnsi(text);
  FUZZ_CHECK(screen.rows <= kAnsiMaxRows);
  FUZZ_CHECK(screen.cells.size() == screen.rows * kAnsiColumns);
  const bool holds = HoldsAnsi(text);
  if (text.find('\x1B') == std::string_view::npos) FUZZ_CHECK(!holds);

  bool plain = true;
  for (const char c : text) plain = plain && !MovesTheCursor(static_cast<unsigned char>(c));
  if (!plain) return 0;
  FUZZ_CHECK(!screen.cut);
  std::size_t used = text.size();
  while (used > 0 && text[used - 1] == ' ') --used;
  FUZZ_CHECK(screen.rows == (used + kAnsiColumns - 1) / kAnsiColumns);
  for (std::size_t i = 0; i < screen.rows * kAnsiColumns; ++i) {
    const AnsiCell& cell = screen.cells[i];
    FUZZ_CHECK(cell.character == (i < text.size() ? static_cast<unsigned char>(text[i]) : ' '));
    FUZZ_CHECK(cell.attribute == kAnsiDefaultAttribute);
  }
  if (screen.rows > 0) FUZZ_CHECK(!BlankRow(screen, screen.rows - 1));
  return 0;
}
