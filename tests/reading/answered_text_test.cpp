#include "reader/reading/answered_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tavro {
namespace {

struct AnsweredCase {
  const char* name;
  std::string text;
  bool qwke;
  bool utf8;
  std::string answered;
};

TEST(AnsweredText, IsTheTextAsTheReadingWindowShowsIt) {
  const AnsweredCase cases[] = {
      {"plain", "Hello.\nSecond line.\n", false, false, "Hello.\nSecond line.\n"},
      {"kludge lines and the blank line after them",
       "@MSGID: 1:2/3 0badcafe\n@VIA: 1:2/3\n\x01PID: Door 1.0\n@TZ: c1a4\n\nHello.\n", false,
       false, "Hello.\n"},
      {"a later line of the same look is text", "Hello.\n@MSGID: 1:2/3 1\n", false, false,
       "Hello.\n@MSGID: 1:2/3 1\n"},
      {"QWKE long-field lines", "To: Someone Long\nFrom: Writer\nSubject: Topic\n\nHello.\n", true,
       false, "Hello.\n"},
      {"the same lines outside QWKE are text", "To: Someone\nHello.\n", false, false,
       "To: Someone\nHello.\n"},
      {"UTF-8 to the code page",
       "@MSGID: 1:2/3 2\nCaf\xC3\xA9 \xE2\x82\xAC"
       "5 \xC2\xBD\n",
       false, true, "Caf\x82 ?5 \xAB\n"},
      {"CP437 bytes stay", "Caf\x82\n", false, false, "Caf\x82\n"},
      {"QWKE network address line", "From: 1:234/56\nHi there.\n", true, false, "Hi there.\n"},
      {"network address line outside QWKE stays for the quoting", "From: 1:234/56\nHi there.\n",
       false, false, "From: 1:234/56\nHi there.\n"},
      {"ANSI as its screen shows it", "\x1B[1;31mRed\x1B[0m text   \nAB\x1B[1DX\n", false, false,
       "Red text\nAX"},
      {"UTF-8 ANSI", "\x1B[32m\xC3\xA9t\xC3\xA9\x1B[0m\n", false, true, "\x82t\x82"},
  };
  for (const AnsweredCase& c : cases) {
    EXPECT_EQ(AnsweredText(c.text, c.qwke, c.utf8), c.answered) << c.name;
  }
}

}  // namespace
}  // namespace tavro
