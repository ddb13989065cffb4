// Ctrl-A attribute codes: the attributes each code gives, the codes that do
// nothing here, and the text left when they are taken out.
#include "reader/reading/attribute_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro {
namespace {

struct Run {
  std::string text;
  unsigned attribute;
  bool operator==(const Run& other) const {
    return text == other.text && attribute == other.attribute;
  }
};

std::vector<Run> Runs(const std::string& text) {
  std::vector<Run> runs;
  for (const AttributeRun& run : SplitAttributeRuns(text)) {
    runs.push_back({std::string(run.text), run.attribute});
  }
  return runs;
}

void PrintTo(const Run& run, std::ostream* out) {
  *out << "{\"" << run.text << "\", 0x" << std::hex << run.attribute << "}";
}

struct Case {
  const char* name;
  std::string text;
  std::vector<Run> runs;
};

TEST(AttributeCodesTest, EachCodeGivesItsAttribute) {
  // One case a line, as the table reads.
  // clang-format off
  const Case cases[] = {
      {"no codes", "Plain text\n", {{"Plain text\n", 0x07}}},
      {"foregrounds in CGA order",
       "\x01Kk\x01Rr\x01Gg\x01Yy\x01" "Bb\x01Mm\x01" "Cc\x01Ww",
       {{"k", 0x00}, {"r", 0x04}, {"g", 0x02}, {"y", 0x06}, {"b", 0x01}, {"m", 0x05},
        {"c", 0x03}, {"w", 0x07}}},
      {"letters in either case", "\x01r" "a\x01h" "b", {{"a", 0x04}, {"b", 0x0C}}},
      {"high intensity stays with the next colour", "\x01H\x01Yyellow",
       {{"yellow", 0x0E}}},
      {"backgrounds in the same order",
       "\x01" "0a\x01" "1b\x01" "2c\x01" "3d\x01" "4e\x01" "5f\x01" "6g\x01" "7h",
       {{"a", 0x07}, {"b", 0x47}, {"c", 0x27}, {"d", 0x67}, {"e", 0x17}, {"f", 0x57},
        {"g", 0x37}, {"h", 0x77}}},
      {"blink and bright background as the screen shows blink", "\x01Ia\x01N\x01" "Eb",
       {{"a", 0x87}, {"b", 0x87}}},
      {"normal resets everything", "\x01H\x01" "4\x01Rx\x01Ny", {{"x", 0x1C}, {"y", 0x07}}},
      {"- resets only bright, blink or background", "\x01Rr\x01-s\x01Hh\x01-n",
       {{"r", 0x04}, {"s", 0x04}, {"h", 0x0C}, {"n", 0x07}}},
      {"_ resets only blink or background", "\x01H\x01Rh\x01_i\x01" "1b\x01_n",
       {{"h", 0x0C}, {"i", 0x0C}, {"b", 0x4C}, {"n", 0x07}}},
      {"cursor, screen and pause codes do nothing",
       "a\x01[b\x01]c\x01<d\x01>e\x01Lf\x01Pg\x01\x85h\x01/i",
       {{"a", 0x07}, {"b", 0x07}, {"c", 0x07}, {"d", 0x07}, {"e", 0x07}, {"f", 0x07},
        {"g", 0x07}, {"h", 0x07}, {"i", 0x07}}},
      {"Ctrl-A A is the character itself", "one\x01" "Atwo", {{"one", 0x07}, {"\x01", 0x07},
                                                             {"two", 0x07}}},
      {"a 0x01 before a line end leaves the line end", "a\x01\nb\x01\xE3" "c",
       {{"a", 0x07}, {"\nb", 0x07}, {"\xE3" "c", 0x07}}},
      {"a 0x01 that ends the text is text", "end\x01", {{"end\x01", 0x07}}},
      {"codes alone leave no run", "\x01R\x01H", {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(Runs(c.text), c.runs) << c.name;
  }
}

TEST(AttributeCodesTest, TellsTextsWithCodesAndTakesThemOut) {
  struct Holds {
    std::string text;
    bool holds;
    std::string without;
  };
  // One case a line, as the table reads.
  // clang-format off
  const Holds cases[] = {
      {"no codes at all", false, "no codes at all"},
      {"\x01Rred", true, "red"},
      {"\x01" "7on grey", true, "on grey"},
      {"\x01-", true, ""},
      // Codes that set no attribute do not make a text one to draw.
      {"a\x01[b\x01Lc", false, "abc"},
      {"\x01" "Aliteral", false, "\x01literal"},
      {"\x01" "8 is no background", false, " is no background"},
      {"ends in \x01", false, "ends in \x01"},
      // A code that does nothing, then text.
      {"\x01\x01Red", false, "Red"},
  };
  // clang-format on
  for (const Holds& c : cases) {
    EXPECT_EQ(HoldsAttributeCodes(c.text), c.holds) << c.text;
    EXPECT_EQ(WithoutAttributeCodes(c.text), c.without) << c.text;
  }
}

}  // namespace
}  // namespace tavro
