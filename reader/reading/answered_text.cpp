#include "reader/reading/answered_text.h"

#include "reader/files/kludge_lines.h"
#include "reader/platform/cp437.h"
#include "reader/reading/ansi_screen.h"

namespace tavro {
namespace {

std::string ScreenText(const AnsiScreen& screen) {
  std::string text;
  for (std::size_t row = 0; row < screen.rows; ++row) {
    if (row > 0) text += '\n';
    const std::size_t start = text.size();
    for (std::size_t column = 0; column < kAnsiColumns; ++column) {
      text += static_cast<char>(screen.At(row, column).character);
    }
    const std::size_t last = text.find_last_not_of(' ');
    text.resize(last == std::string::npos || last < start ? start : last + 1);
  }
  return text;
}

}  // namespace

std::string AnsweredText(std::string_view text, bool qwke, bool utf8) {
  const std::string_view shown = SplitKludgeLines(text, qwke).shown;
  // The sequences are ASCII, so a UTF-8 text is converted before it is
  // played: its screen then holds the code page's own characters.
  std::string cp437 = utf8 ? Utf8ToCp437(shown) : std::string(shown);
  if (HoldsAnsi(cp437)) cp437 = ScreenText(RenderAnsi(cp437));
  return cp437;
}

}  // namespace tavro
