#include "reader/compose/line_formatter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace tavro {
namespace {

struct FormatCase {
  const char* name;
  std::string text;
  int width;
  std::string prefix;
  std::string expected;
};

const std::vector<FormatCase>& FormatCases() {
  static const std::vector<FormatCase> cases = {
      {"three line ends give four prefix lines", "\n\n\n", 78, " JS> ",
       " JS> \n JS> \n JS> \n JS> "},
      {"one line end gives two prefix lines", "\n", 78, " J> ", " J> \n J> "},
      {"empty text is the prefix alone", "", 78, " J> ", " J> "},
      {"empty text without prefix is nothing", "", 78, "", ""},
      {"long word cut into pieces of width - 1", "abcdefghijklmnopqrstuvwxyz", 10, "",
       "abcdefghi\njklmnopqr\nstuvwxyz"},
      {"long word with prefix cut into pieces of width - prefix - 2", "abcdefghijklmnopqrstuvwxyz",
       20, " J> ", " J> abcdefghijklmn\n J> opqrstuvwxyz"},
      {"hyphen stays at the end of its line", "aaaa bbbb-cccc dd", 12, "", "aaaa bbbb-\ncccc dd"},
      {"text without final line end ends without one", "abc def", 20, "", "abc def"},
      {"text with final line end ends with line end and prefix", "abc\n", 20, " J> ",
       " J> abc\n J> "},
      {"last line filling the usable width ends with a line end", "abcdefghi", 10, "",
       "abcdefghi\n"},
      {"blanks at the final break end with a line end", "abcdefgh  ", 10, "", "abcdefgh\n"},
      {"tab at column 0 counts no column", "\tab cdefghi", 10, "", "\tab\ncdefghi"},
      {"tab at column 3 counts to column 8", "abc\tde fghij", 12, "", "abc\tde\nfghij"},
      {"single line ends between words become blanks", "one\ntwo\nthree", 40, "", "one two three"},
      {"line end before a blank stays", "one\n two", 40, "", "one\n two"},
      {"line end before a tab stays", "one\n\ttwo", 40, "", "one\n\ttwo"},
      {"empty line stays", "a\n\nb", 40, "> ", "> a\n> \n> b"},
      {"line of blanks becomes an empty line", "a\n  \t \nb", 40, "> ", "> a\n> \n> b"},
      {"several empty lines stay", "a\n\n\n\nb", 40, "", "a\n\n\n\nb"},
      {"blank at the break is dropped", "hello world", 8, "", "hello\nworld"},
      {"single line end at the break starts the next line", "hello\nworld", 8, "", "hello\nworld"},
      {"blanks after a break are dropped", "aaaa    bbbb", 7, "", "aaaa \nbbbb"},
      {"every line carries the prefix", "one two three", 12, " J> ", " J> one\n J> two\n J> three"},
      {"width without room still moves on", "abc", 1, "", "a\nb\nc\n"},
      {"prefix wider than the width still moves on", "ab", 3, " J> ", " J> a\n J> b\n J> "},
      {"carriage return at the break is not written", "abcdefgh\rxyz", 10, "", "abcdefgh\nxyz"},
  };
  return cases;
}

TEST(FormatLinesTest, Table) {
  for (const FormatCase& c : FormatCases()) {
    EXPECT_EQ(FormatText(c.text, c.width, c.prefix), c.expected) << c.name;
  }
}

TEST(FormatLinesTest, CallbackSeesOneCharacterPerCall) {
  std::string seen;
  FormatLines(
      "one two", 78, [&seen](char c) { seen += c; }, "> ");
  EXPECT_EQ(seen, "> one two");
}

// Over many texts of words, blanks, hyphens and line ends: every line fits,
// and nothing but white space is lost or reordered.
TEST(FormatLinesTest, LinesFitAndWordsSurvive) {
  std::mt19937 random(12345);
  const std::string alphabet = "abcdefghij     --\n\n";
  for (int round = 0; round < 500; ++round) {
    const int width = 2 + static_cast<int>(random() % 80);
    const std::string prefix = round % 2 ? std::string() : " JS> ";
    std::string text(random() % 400, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    // Some long words.
    if (round % 5 == 0) text += std::string(random() % 200, 'x');

    const std::string out = FormatText(text, width, prefix);
    // Width - 1 characters, width - 2 with a prefix; one at least.
    const int usable = width - (prefix.empty() ? 0 : static_cast<int>(prefix.size()) + 1);
    const std::size_t most = prefix.size() + static_cast<std::size_t>(std::max(usable - 1, 1));
    std::size_t lineStart = 0;
    for (std::size_t end; lineStart <= out.size(); lineStart = end + 1) {
      end = out.find('\n', lineStart);
      if (end == std::string::npos) end = out.size();
      ASSERT_EQ(out.compare(lineStart, prefix.size(), prefix), 0) << text;
      ASSERT_LE(end - lineStart, most) << "width " << width << ": " << text;
    }
    std::string wordsIn, wordsOut;
    for (const char c : text) {
      if (c != ' ' && c != '\n') wordsIn += c;
    }
    std::size_t at = 0;
    while (at < out.size()) {
      if (!prefix.empty() && (at == 0 || out[at - 1] == '\n')) {
        at += prefix.size();
        continue;
      }
      if (out[at] != ' ' && out[at] != '\n') wordsOut += out[at];
      ++at;
    }
    ASSERT_EQ(wordsOut, wordsIn) << "width " << width << ": " << text;
  }
}

}  // namespace
}  // namespace tavro
