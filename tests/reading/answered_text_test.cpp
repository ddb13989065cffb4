#include "reader/reading/answered_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/packet_builder.h"

namespace tavro {
namespace {

// The header of every case: a recipient longer than its 25 characters, a
// short sender and subject.
MessageHeader AnsweredHeader() {
  testsupport::MessageSpec spec;
  spec.to = "Marguerite van der Hoeven-Castellano";
  spec.from = "Writer";
  spec.subject = "Topic";
  return testsupport::PacketBuilder::MakeHeader(spec, 1, "1");
}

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
      {"a QWKE line that gives a field whole",
       "To: Marguerite van der Hoeven-Castellano\n\nHello.\n", true, false, "Hello.\n"},
      {"QWKE lines for fields the header holds whole are text",
       "To: Marguerite van der Hoeven-Castellano\nFrom: Writer\nSubject: Topic\n\nHello.\n", true,
       false, "From: Writer\nSubject: Topic\n\nHello.\n"},
      {"the same lines outside QWKE are text", "To: Someone\nHello.\n", false, false,
       "To: Someone\nHello.\n"},
      {"UTF-8 to the code page",
       "@MSGID: 1:2/3 2\nCaf\xC3\xA9 \xE2\x82\xAC"
       "5 \xC2\xBD\n",
       false, true, "Caf\x82 ?5 \xAB\n"},
      {"CP437 bytes stay", "Caf\x82\n", false, false, "Caf\x82\n"},
      {"network address line stays for the quoting", "From: 1:234/56\nHi there.\n", false, false,
       "From: 1:234/56\nHi there.\n"},
      {"network address line of a QWKE packet too", "From: 1:234/56\nHi there.\n", true, false,
       "From: 1:234/56\nHi there.\n"},
      {"ANSI as its screen shows it", "\x1B[1;31mRed\x1B[0m text   \nAB\x1B[1DX\n", false, false,
       "Red text\nAX"},
      {"UTF-8 ANSI", "\x1B[32m\xC3\xA9t\xC3\xA9\x1B[0m\n", false, true, "\x82t\x82"},
      {"attribute codes hidden, kludge line kept out",
       "\x01PID: Door 1.0\n\x01HBright \x01Rred\x01N and \x01"
       "Aone\x01\nx\x01",
       false, false, "Bright red and \x01one\nx\x01"},
      {"attribute codes beside ANSI", "\x1B[31m\x01HRed\x1B[0m\n", false, false, "Red"},
      {"CP850 by its kludge line",
       "\x01"
       "CHRS: CP850 2\n\xD2ltimo \x9E \x82\n",
       false, false, "?ltimo ? \x82\n"},
      {"LATIN-1 by its older kludge line",
       "\x01"
       "CHARSET: LATIN-1\nK\xF6ln \xE9t\xE9\n",
       false, false, "K\x94ln \x82t\x82\n"},
      {"UTF-8 by its kludge line",
       "\x01"
       "CHRS: UTF-8 4\nK\xC3\xB6ln\n",
       false, false, "K\x94ln\n"},
      {"CP437 and ASCII keep the code page's graphics",
       "\x01"
       "CHRS: IBMPC 2\n\x02 \x7F \xDB\n",
       false, false, "\x02 \x7F \xDB\n"},
      {"a set iconv does not know stays CP437",
       "\x01"
       "CHRS: NO-SUCH-SET 2\n\x82\n",
       false, false, "\x82\n"},
      {"the section's UTF-8 wins over a kludge line",
       "\x01"
       "CHRS: CP850 2\nK\xC3\xB6ln\n",
       false, true, "K\x94ln\n"},
  };
  for (const AnsweredCase& c : cases) {
    EXPECT_EQ(AnsweredText(c.text, AnsweredHeader(), c.qwke, c.utf8), c.answered) << c.name;
  }
}

TEST(AnsweredText, InUtf8KeepsWhatTheCodePageLacks) {
  const AnsweredCase cases[] = {
      {"UTF-8 stays",
       "@MSGID: 1:2/3 2\nCaf\xC3\xA9 \xE2\x82\xAC"
       "5\n",
       false, true,
       "Caf\xC3\xA9 \xE2\x82\xAC"
       "5\n"},
      {"CP437 decoded", "Caf\x82 \x01Hbold\n", false, false, "Caf\xC3\xA9 bold\n"},
      {"CP850 by its kludge line",
       "\x01"
       "CHRS: CP850 2\n\xD2\n",
       false, false, "\xC3\x8A\n"},
      {"malformed UTF-8 as ?", "a\xC3(\n", false, true, "a?(\n"},
      {"ANSI as its screen", "\x1B[31mK\xC3\xB6ln\x1B[0m\n", false, true, "K\xC3\xB6ln"},
  };
  for (const AnsweredCase& c : cases) {
    EXPECT_EQ(AnsweredUtf8Text(c.text, AnsweredHeader(), c.qwke, c.utf8), c.answered) << c.name;
  }
}

}  // namespace
}  // namespace tavro
