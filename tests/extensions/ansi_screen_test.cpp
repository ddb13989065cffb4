// ANSI texts played onto the screen: colours, cursor moves and erasing as a
// BBS caller's terminal shows them, and broken sequences shown as text.
#include "reader/reading/ansi_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/files/index_files.h"
#include "reader/files/messages_dat.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tools/packet_extensions.h"

namespace tavro {
namespace {

using testsupport::TempDir;

// The characters of a row, trailing blanks left out.
std::string RowText(const AnsiScreen& screen, std::size_t row) {
  std::string text;
  for (std::size_t column = 0; column < kAnsiColumns; ++column) {
    text += static_cast<char>(screen.At(row, column).character);
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::vector<std::string> Rows(const AnsiScreen& screen) {
  std::vector<std::string> rows;
  for (std::size_t row = 0; row < screen.rows; ++row) rows.push_back(RowText(screen, row));
  return rows;
}

// Expects `text` at the row and column, every character in `attribute`.
void ExpectRun(const AnsiScreen& screen, std::size_t row, std::size_t column,
               const std::string& text, unsigned char attribute) {
  ASSERT_LT(row, screen.rows);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const AnsiCell& cell = screen.At(row, column + i);
    EXPECT_EQ(cell.character, static_cast<unsigned char>(text[i])) << "column " << column + i;
    EXPECT_EQ(cell.attribute, attribute) << "column " << column + i;
  }
}

TEST(AnsiScreenTest, TheFixturePacketShowsItsColours) {
  TempDir dir;
  ASSERT_EQ(testsupport::RunProgram({"unzip", "-q", "-o",
                                     std::string(TAVRO_FIXTURE_DIR) + "/ANSI_DEMO.QWK", "-d",
                                     dir.Path()}),
            0);
  const auto index = ReadIndex(dir.Path(), 0);
  ASSERT_TRUE(index);
  MessageHeader header;
  const auto text = ReadMessage(dir.Path(), &*index, 0, header);
  ASSERT_TRUE(text);
  ASSERT_TRUE(HoldsAnsi(*text));

  const AnsiScreen screen = RenderAnsi(*text);
  ASSERT_EQ(screen.rows, 3u);
  EXPECT_FALSE(screen.cut);
  ExpectRun(screen, 0, 0, "Green", 0x02);
  ExpectRun(screen, 0, 5, " and ", 0x07);
  ExpectRun(screen, 0, 10, "Red", 0x04);  // ANSI 31: CGA's red is 4
  ExpectRun(screen, 0, 13, " inside message body.", 0x07);
  ExpectRun(screen, 1, 0, "Second line.", 0x07);
  ExpectRun(screen, 2, 0, "Bold-ish", 0x0F);
  ExpectRun(screen, 2, 8, " end.", 0x07);

  // The welcome screen beside it: cleared, homed, then CR LF lines.
  const std::string welcome = testsupport::ReadFileBytes(dir.File("WELCOME.ANS"));
  ASSERT_FALSE(welcome.empty());
  const AnsiScreen shown = RenderAnsi(welcome);
  ASSERT_EQ(shown.rows, 2u);
  ExpectRun(shown, 0, 0, "Welcome to ANSI_DEMO.QWK", 0x02);
  ExpectRun(shown, 1, 0, "Synthetic ANSI welcome screen", 0x01);
}

TEST(AnsiScreenTest, SelectGraphicRenditionGivesCgaAttributes) {
  struct Case {
    const char* sequence;
    unsigned char attribute;  // of the character after it
  };
  const Case cases[] = {
      {"", 0x07},
      {"\x1b[1;31m", 0x0C},
      {"\x1b[31;1m", 0x0C},
      {"\x1b[44;33m", 0x16},
      {"\x1b[1;44;33m", 0x1E},
      {"\x1b[5;37;40m", 0x87},
      {"\x1b[7m", 0x70},
      {"\x1b[1;32;7m", 0x28},  // reversed, the brightness stays with the character
      {"\x1b[92m", 0x0A},
      {"\x1b[104m", 0x97},  // a bright background takes bit 7
      {"\x1b[1;31m\x1b[0m", 0x07},
      {"\x1b[1;31m\x1b[m", 0x07},
      {"\x1b[1;31;22m", 0x04},
      {"\x1b[5;25m", 0x07},
      {"\x1b[7;27m", 0x07},
      {"\x1b[33;39m", 0x07},
      {"\x1b[44;49m", 0x07},
      {"\x1b[104;49m", 0x07},
      {"\x1b[38;5;196m", 0x07},
      {"\x1b[48;2;1;2;3;31m", 0x04},
      {"\x1b[36;4;3;9m", 0x03},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.sequence)));
    const AnsiScreen screen = RenderAnsi(std::string(c.sequence) + "X");
    ASSERT_EQ(screen.rows, 1u);
    EXPECT_EQ(screen.At(0, 0).character, 'X');
    EXPECT_EQ(screen.At(0, 0).attribute, c.attribute);
  }
}

TEST(AnsiScreenTest, CursorMovesAndErasing) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> rows;
  };
  const std::string eighty(80, 'a');
  std::vector<std::string> pastTheScreen(24, "");
  pastTheScreen.push_back(std::string(79, ' ') + "x");
  const Case cases[] = {
      {"back", "abc\x1b[2Dx", {"axc"}},
      {"back stops at the margin", "abc\x1b[10Dx", {"xbc"}},
      {"forward", "\x1b[5Cx", {"     x"}},
      {"forward stops at the margin", "\x1b[200Cx", {std::string(79, ' ') + "x"}},
      {"up", "ab\ncd\x1b[Ax", {"abx", "cd"}},
      {"up stops at the top", "ab\x1b[5Ax", {"abx"}},
      {"down", "ab\x1b[2Bx", {"ab", "", "  x"}},
      {"position", "\x1b[3;5Hx", {"", "", "    x"}},
      {"position, other letter", "\x1b[3;5fx", {"", "", "    x"}},
      {"position, defaults", "ab\x1b[Hx\x1b[;5Hy", {"xb  y"}},
      {"position past the screen: row 25, column 80", "\x1b[99;99Hx", pastTheScreen},
      {"save and restore", "ab\x1b[sXY\x1b[uZ", {"abZY"}},
      {"save and restore, the other way",
       "ab\x1b"
       "7XY\x1b"
       "8Z",
       {"abZY"}},
      {"restore without a save", "ab\x1b[uZ", {"Zb"}},
      {"erase to the line's end", "abcdef\x1b[3D\x1b[K", {"abc"}},
      {"erase to the line's start", "abcdef\x1b[3D\x1b[1K", {"    ef"}},
      {"erase the line", "abcdef\x1b[2Kx", {"      x"}},
      {"erase the screen, then home", "one\ntwo\nthree\x1b[2Jx", {"x"}},
      {"erase below", "one\ntwo\x1b[1;2H\x1b[J", {"o"}},
      {"erase above", "one\ntwo\x1b[2;2H\x1b[1J", {"", "  o"}},
      {"tab", "a\tb\t\tc", {"a       b               c"}},
      {"carriage return", "abc\rX", {"Xbc"}},
      {"line ends: CR LF, LF, 0xE3", "ab\r\ncd\nef\xe3gh", {"ab", "cd", "ef", "gh"}},
      {"eighty, then a line end: one line", eighty + "\r\nb", {eighty, "b"}},
      {"eighty-one wrap", eighty + "bc", {eighty, "bc"}},
      {"a move clears a wrap to come", eighty + "\x1b[1Db", {std::string(78, 'a') + "ba"}},
      {"a tab stops at the last column",
       std::string(75, 'a') + "\tb",
       {std::string(75, 'a') + "    b"}},
      {"a tab after the last column wraps",
       "\x1b[0m" + std::string(79, 'x') + "Y\tZ",
       {std::string(79, 'x') + "Y", "        Z"}},
      {"a tab at the last column wraps", std::string(79, 'x') + "\tZ", {std::string(79, 'x'), "Z"}},
      {"other sequences do nothing", "a\x1b[?25l\x1b[6n\x1b[1;31zb", {"ab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Rows(RenderAnsi(c.text)), c.rows);
  }
}

TEST(AnsiScreenTest, TheScreenMovesDownOverTheText) {
  std::string text = "L0";
  for (int i = 1; i < 30; ++i) text += "\r\nL" + std::to_string(i);
  // Rows 5 to 29 are on the screen now: positions count from its top, the
  // cursor cannot leave it downwards, and clearing it leaves what is above.
  const AnsiScreen positioned = RenderAnsi(text + "\x1b[1;1Hx\x1b[99Bz");
  EXPECT_EQ(RowText(positioned, 5), "x5");
  EXPECT_EQ(RowText(positioned, 29), "Lz9");
  const AnsiScreen cleared = RenderAnsi(text + "\x1b[2Jtop");
  ASSERT_EQ(cleared.rows, 6u);
  EXPECT_EQ(RowText(cleared, 4), "L4");
  EXPECT_EQ(RowText(cleared, 5), "top");

  // Erasing in a colour paints the whole screen in it.
  const AnsiScreen blue = RenderAnsi("\x1b[44m\x1b[2J");
  ASSERT_EQ(blue.rows, 25u);
  EXPECT_EQ(blue.At(24, 79).attribute, 0x17);
  EXPECT_EQ(blue.At(24, 79).character, ' ');
}

TEST(AnsiScreenTest, BrokenSequencesShowAsText) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> rows;
  };
  const std::string digits(100, '1');
  std::string manyParameters;
  for (std::size_t i = 0; i <= kAnsiMaxParameters; ++i) manyParameters += "1;";
  const Case cases[] = {
      {"cut off by the end", "ab\x1b[31", {"ab\x1b[31"}},
      {"a line end inside", "\x1b[3\n1mX", {"\x1b[3", "1mX"}},
      {"0xE3 inside", "\x1b[1;31\xe3mX", {"\x1b[1;31", "mX"}},
      {"endless parameters",
       "\x1b[" + digits + "mX",
       {("\x1b[" + digits + "mX").substr(0, 80), ("\x1b[" + digits + "mX").substr(80)}},
      {"too many parameters", "\x1b[" + manyParameters + "mX", {"\x1b[" + manyParameters + "mX"}},
      {"an escape before something else", "\x1bX", {"\x1bX"}},
      {"an escape at the end", "ab\x1b", {"ab\x1b"}},
      {"a sequence inside a broken one", "\x1b[1\x1b[32mX", {"\x1b[1X"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Rows(RenderAnsi(c.text)), c.rows);
  }
  // The characters of a broken sequence keep the colours in force.
  const AnsiScreen coloured = RenderAnsi("\x1b[31m\x1b[5");
  ExpectRun(coloured, 0, 0, "\x1b[5", 0x04);
}

TEST(AnsiScreenTest, TheTextStopsAtTheLastRow) {
  std::string text;
  for (std::size_t i = 0; i < kAnsiMaxRows + 10; ++i) text += "line " + std::to_string(i) + "\n";
  const AnsiScreen screen = RenderAnsi(text);
  EXPECT_TRUE(screen.cut);
  ASSERT_EQ(screen.rows, kAnsiMaxRows);
  EXPECT_EQ(RowText(screen, kAnsiMaxRows - 1), "line " + std::to_string(kAnsiMaxRows - 1));

  const AnsiScreen fits = RenderAnsi(text.substr(0, text.find("line 4095")));
  EXPECT_FALSE(fits.cut);
  EXPECT_EQ(fits.rows, kAnsiMaxRows - 1);
}

TEST(AnsiScreenTest, DetectorWantsACompleteSequenceItKnows) {
  struct Case {
    const char* text;
    bool holds;
  };
  const Case cases[] = {
      {"plain text", false},
      {"", false},
      {"\x1b[0m", true},
      {"text \x1b[2J", true},
      {"\x1b[1;5H", true},
      {"\x1b[K", true},
      {"50% off [31m", false},
      {"\x1b[31", false},
      {"\x1b[?25l", false},
      {"\x1b[6n", false},
      {"\x1b"
       "7",
       false},
      {"\x1b[31\x1b[32m", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(HoldsAnsi(c.text), c.holds);
  }
}

// The generator's ANSI art is all sequences the screen knows: no escape
// is left to show as a character.
TEST(AnsiScreenTest, GeneratedArtPlaysCleanly) {
  const std::string art = packetgen::AnsiArtText(64 * 1024);
  ASSERT_GE(art.size(), 64u * 1024);
  ASSERT_TRUE(HoldsAnsi(art));
  const AnsiScreen screen = RenderAnsi(art);
  EXPECT_FALSE(screen.cut);
  EXPECT_GT(screen.rows, 100u);
  std::size_t escapes = 0, coloured = 0;
  for (const AnsiCell& cell : screen.cells) {
    escapes += cell.character == 0x1B;
    coloured += cell.attribute != kAnsiDefaultAttribute;
  }
  EXPECT_EQ(escapes, 0u);
  EXPECT_GT(coloured, screen.cells.size() / 2);
}

}  // namespace
}  // namespace tavro
