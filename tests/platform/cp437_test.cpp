#include "reader/platform/cp437.h"

#include <gtest/gtest.h>

namespace tavro {
namespace {

TEST(Cp437, EveryByteRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = Cp437ToUtf8(all);
  EXPECT_EQ(Utf8ToCp437(utf8), all);
  // Each byte has its own character.
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    for (int other = b + 1; other < 256; ++other) {
      ASSERT_NE(Cp437ToUtf8(one), Cp437ToUtf8(std::string(1, static_cast<char>(other))))
          << b << " " << other;
    }
  }
}

TEST(Cp437, KnownCharacters) {
  struct Case {
    unsigned char byte;
    const char* utf8;
  } cases[] = {
      {'A', "A"},       {0x07, "\u2022"}, {0x09, "\t"},     {0x0A, "\n"},     {0x0D, "\r"},
      {0x1B, "\x1b"},   {0x01, "\u263A"}, {0x7F, "\u2302"}, {0x80, "\u00C7"}, {0xB0, "\u2591"},
      {0xC4, "\u2500"}, {0xE1, "\u00DF"}, {0xE3, "\u03C0"}, {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437ToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8) << int(c.byte);
  }
}

TEST(Cp437, TextWithoutCodePageFormBecomesQuestionMarks) {
  EXPECT_EQ(Utf8ToCp437("na\u00efve \u20ac \U0001F600"), "na\x8bve ? ?");
  EXPECT_EQ(Utf8ToCp437("bad \xC3 \xFF end"), "bad ? ? end");
  EXPECT_EQ(Utf8ToCp437("\xE2\x82"), "??");
  // Overlong forms stand for nothing: a line feed, a slash and a "\u00E9"
  // each in more bytes than they need.
  EXPECT_EQ(Utf8ToCp437("a\xC0\x8A"
                        "b"),
            "a??b");
  EXPECT_EQ(Utf8ToCp437("\xE0\x80\xAF"), "???");
  EXPECT_EQ(Utf8ToCp437("\xF0\x80\x83\xA9"), "????");
  // The shortest forms still read.
  EXPECT_EQ(Utf8ToCp437("\xC2\xA0\xE2\x94\x80"), "\xFF\xC4");
}

}  // namespace
}  // namespace tavro
