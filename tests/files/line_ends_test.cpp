#include "reader/files/line_ends.h"

#include <gtest/gtest.h>

#include <string>

#include "reader/files/message_text_source.h"

namespace tavro {
namespace {

// "あ" is E3 81 82, "「" E3 80 8C, "」" E3 80 8D: their lead byte is the
// line-end byte.
struct Case {
  const char* name;
  std::string stored;
  std::string utf8;   // the text when it is UTF-8
  std::string cp437;  // the same bytes in a CP437 text
};

const Case kCases[] = {
    {"a kana", "x\xE3\x81\x82y", "x\xE3\x81\x82y", "x\n\x81\x82y"},
    {"corner brackets", "\xE3\x80\x8C\xE3\x80\x8D", "\xE3\x80\x8C\xE3\x80\x8D",
     "\n\x80\x8C\n\x80\x8D"},
    {"a line end right before a kana", "a\xE3\xE3\x81\x82", "a\n\xE3\x81\x82", "a\n\n\x81\x82"},
    {"a line end at the very end", "a\xE3\x81\x82\xE3", "a\xE3\x81\x82\n", "a\n\x81\x82\n"},
    {"one continuation byte only", "a\xE3\x81", "a\n\x81", "a\n\x81"},
    {"one continuation byte, then text", "a\xE3\x81z", "a\n\x81z", "a\n\x81z"},
    {"a lone line end", "\xE3", "\n", "\n"},
};

TEST(LineEndsTest, AUtf8TextKeepsItsCharactersAndACp437TextEndsALineAtEvery0xE3) {
  for (const Case& c : kCases) {
    std::string utf8 = c.stored;
    ReplaceLineEnds(utf8, true);
    EXPECT_EQ(utf8, c.utf8) << c.name;
    std::string cp437 = c.stored;
    ReplaceLineEnds(cp437, false);
    EXPECT_EQ(cp437, c.cp437) << c.name;
  }
}

// The filter's lines follow the same rule, also where the text mixes in
// carriage returns and line feeds (a carriage return before a line end is
// part of it, not before a character).
TEST(LineEndsTest, ShownLinesBreakWhereTheTextEndsALine) {
  for (const Case& c : kCases) {
    for (const std::string& mixed : {std::string(), std::string("\r\n")}) {
      const std::string stored = c.stored + mixed + "z";
      std::string expected = c.utf8 + (mixed.empty() ? "" : "\n") + "z";
      std::string lines;
      JoinShownLines(stored, lines, true);
      EXPECT_EQ(lines, expected) << c.name << " " << mixed.size();
      expected = c.cp437 + (mixed.empty() ? "" : "\n") + "z";
      JoinShownLines(stored, lines, false);
      EXPECT_EQ(lines, expected) << c.name << " " << mixed.size();
    }
  }
  std::string lines;
  JoinShownLines("a\r\xE3\x81\x82", lines, true);
  EXPECT_EQ(lines, "a\n\xE3\x81\x82");
  JoinShownLines("a\r\xE3\x81\x82", lines, false);
  EXPECT_EQ(lines, "a\n\x81\x82");
}

}  // namespace
}  // namespace tavro
