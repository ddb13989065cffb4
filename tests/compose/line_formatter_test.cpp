#include "reader/compose/line_formatter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavro {
namespace {

struct FormatCase {
  const char* name;
  std::string text;
  int width;
  std::string prefix;
  std::string expected;
  bool utf8 = false;  // the text is UTF-8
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
      {"typed lines are never joined", "Hello all,\nShopping list:\nmilk\neggs\nbread", 78, "",
       "Hello all,\nShopping list:\nmilk\neggs\nbread"},
      {"a line above the attribution stays its own",
       "Thanks!\nIn a message to ALL, JOE SMITH writes:\n\n JS> hello", 78, "",
       "Thanks!\nIn a message to ALL, JOE SMITH writes:\n\n JS> hello"},
      {"lines of different quotes stay apart", " LO> one\n EO> two\nthree", 78, " JS> ",
       " JS>  LO> one\n JS>  EO> two\n JS> three"},
      {"a wrapped line is not joined to the next", "aaaa bbbb cccc\ndd", 12, "",
       "aaaa bbbb\ncccc\ndd"},
      {"a wrapped nested quote keeps its quote on every piece",
       " LO> We meet on Tuesday in the hall, as agreed by the board.\nSee you.", 60, " EO> ",
       " EO>  LO> We meet on Tuesday in the hall, as agreed by\n"
       " EO>  LO> the board.\n EO> See you."},
      {"a wrapped quote in a reply keeps its quote", " JS> one two three four", 17, "",
       " JS> one two\n JS> three four"},
      {"a quote longer than half the line is not repeated", " ABCD> EFGH> ab cd", 12, "",
       " ABCD>\nEFGH> ab\ncd"},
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
      // UTF-8: columns count characters, and a cut keeps them whole.
      {"UTF-8: eight characters in fourteen bytes fit width 10",
       "\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 10, "",
       "\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", true},
      {"UTF-8: a long word cut between characters",
       "\xE3\x81\xAF\xE3\x81\x84\xE3\x81\xAF\xE3\x81\x84\xE3\x81\xAF", 4, "",
       "\xE3\x81\xAF\xE3\x81\x84\xE3\x81\xAF\n\xE3\x81\x84\xE3\x81\xAF", true},
      {"UTF-8: a prefix of UTF-8 initials counts its characters", "ab cd", 10, " Z\xC5\x81> ",
       " Z\xC5\x81> ab\n Z\xC5\x81> cd", true},
  };
  return cases;
}

TEST(FormatLinesTest, Table) {
  for (const FormatCase& c : FormatCases()) {
    EXPECT_EQ(FormatText(c.text, c.width, c.prefix, c.utf8), c.expected) << c.name;
  }
}

TEST(FormatLinesTest, LeadingQuote) {
  const std::pair<std::string, std::string> cases[] = {
      {" JS> text", " JS> "},          {" EO>  LO> text", " EO>  LO> "},
      {"JS>text", "JS>"},              {"> text", "> "},
      {">> text", ">> "},              {" J> ", " J> "},
      {"text > more", ""},             {"a longword> text", ""},
      {"<b> bold", ""},                {"   JS> three blanks", ""},
      {"", ""},                        {"\tJS> tab first", ""},
  };
  for (const auto& [line, quote] : cases) EXPECT_EQ(LeadingQuote(line), quote) << line;
}

TEST(FormatLinesTest, CallbackSeesOneCharacterPerCall) {
  std::string seen;
  FormatLines(
      "one two", 78, [&seen](char c) { seen += c; }, "> ");
  EXPECT_EQ(seen, "> one two");
}

// Over many texts of words, blanks, hyphens, quotes and line ends: every
// line fits, each line of the text gives one output line or more (each
// piece after the first starting with the line's quote), and nothing but
// white space is lost or reordered.
TEST(FormatLinesTest, LinesFitAndWordsSurvive) {
  std::mt19937 random(12345);
  const std::string alphabet = "abcdefghij     -->\n\n";
  const auto visible = [](std::string_view text) {
    std::string out;
    for (const char c : text) {
      if (c != ' ' && c != '\n' && c != '\t') out += c;
    }
    return out;
  };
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
    const std::size_t limit = static_cast<std::size_t>(std::max(usable - 1, 1));
    std::vector<std::string_view> bodies;
    for (std::size_t lineStart = 0, end; lineStart <= out.size(); lineStart = end + 1) {
      end = std::min(out.find('\n', lineStart), out.size());
      const std::string_view line(out.data() + lineStart, end - lineStart);
      ASSERT_EQ(line.substr(0, prefix.size()), prefix) << text;
      ASSERT_LE(line.size() - prefix.size(), limit) << "width " << width << ": " << text;
      bodies.push_back(line.substr(prefix.size()));
    }
    std::size_t body = 0;
    for (std::size_t lineStart = 0, end; lineStart <= text.size(); lineStart = end + 1) {
      end = std::min(text.find('\n', lineStart), text.size());
      const std::string_view line(text.data() + lineStart, end - lineStart);
      std::string_view quote = LeadingQuote(line);
      if (quote.size() * 2 > limit) quote = {};
      ASSERT_LT(body, bodies.size()) << "width " << width << ": " << text;
      std::string seen = visible(bodies[body++]);
      while (seen.size() < visible(line).size() && body < bodies.size()) {
        ASSERT_EQ(bodies[body].substr(0, quote.size()), quote) << "width " << width << ": " << text;
        seen += visible(bodies[body++].substr(quote.size()));
      }
      ASSERT_EQ(seen, visible(line)) << "width " << width << ": " << text;
    }
    // A break in the blanks ending the text leaves one empty line after it.
    ASSERT_LE(bodies.size() - body, 1u) << "width " << width << ": " << text;
  }
}

}  // namespace
}  // namespace tavro
