// Kludge lines at the top of a text are split from what the reader shows;
// everything else, kludge-like lines further down included, stays text.
#include "reader/files/kludge_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro {
namespace {

struct Case {
  const char* name;
  std::string text;
  bool qwke;
  std::vector<KludgeKind> kinds;
  std::vector<std::string> values;
  std::string shown;
};

TEST(KludgeLinesTest, SplitsTheTopOfTheText) {
  const std::string longLine(kMaxKludgeLineLength + 1, 'x');
  const Case cases[] = {
      {"no kludges", "Hello\nthere\n", false, {}, {}, "Hello\nthere\n"},
      {"empty text", "", true, {}, {}, ""},
      {"@ lines in any order, then the blank line",
       "@TZ: 41e0\n@MSGID: <1.2@vert>\n@REPLY: <0.2@vert>\n@VIA: VERT/NODE\n\nBody\n",
       false,
       {KludgeKind::TimeZone, KludgeKind::MessageId, KludgeKind::Reply, KludgeKind::Via},
       {"41e0", "<1.2@vert>", "<0.2@vert>", "VERT/NODE"},
       "Body\n"},
      {"only one blank line is theirs",
       "@MSGID: <1@x>\n\n\nBody",
       false,
       {KludgeKind::MessageId},
       {"<1@x>"},
       "\nBody"},
      {"FidoNet lines, with and without a colon",
       "\x01MSGID: 1:218/700 5f3a0001\n\x01REPLY: 1:218/700 5f3a0000\n\x01INTL 1:2/3 1:4/5\n"
       "\x01PID: Lakeside 1.07\nBody",
       false,
       {KludgeKind::MessageId, KludgeKind::Reply, KludgeKind::Control, KludgeKind::Control},
       {"1:218/700 5f3a0001", "1:218/700 5f3a0000", "1:2/3 1:4/5", "Lakeside 1.07"},
       "Body"},
      {"QWKE fields in a QWKE packet, ended by 0xE3 and CR",
       "To: Marguerite van der Hoeven-Castellano\xe3Subject: A subject longer than the header "
       "holds\rFrom:   Bartholomew Fitzgerald-Okonkwo  \r\nBody",
       true,
       {KludgeKind::LongTo, KludgeKind::LongSubject, KludgeKind::LongFrom},
       {"Marguerite van der Hoeven-Castellano", "A subject longer than the header holds",
        "Bartholomew Fitzgerald-Okonkwo"},
       "Body"},
      {"QWKE fields are text elsewhere",
       "To: everyone reading this\nBody",
       false,
       {},
       {},
       "To: everyone reading this\nBody"},
      {"QWKE mixed with @ lines",
       "@MSGID: <9@x>\nSubject: Long enough to need a line\n\nB",
       true,
       {KludgeKind::MessageId, KludgeKind::LongSubject},
       {"<9@x>", "Long enough to need a line"},
       "B"},
      {"spelled otherwise: text",
       "to: lower case\n@msgid: <1@x>\n",
       true,
       {},
       {},
       "to: lower case\n@msgid: <1@x>\n"},
      {"a kludge below the first text line stays",
       "Hi\n@MSGID: <1@x>\n",
       false,
       {},
       {},
       "Hi\n@MSGID: <1@x>\n"},
      {"a blank first line is text", "\n@MSGID: <1@x>\n", false, {}, {}, "\n@MSGID: <1@x>\n"},
      {"the text may be all kludges",
       "@MSGID: <1@x>",
       false,
       {KludgeKind::MessageId},
       {"<1@x>"},
       ""},
      {"an endless line is text",
       "\x01" + longLine + "\nBody",
       false,
       {},
       {},
       "\x01" + longLine + "\nBody"},
      {"a lone 0x01", "\x01\nBody", false, {KludgeKind::Control}, {""}, "Body"},
      {"FidoNet's route line and character set",
       "\x01Via 1:2/3 @20240101\n\x01" "CHRS: CP850 2\n\x01" "CHARSET: LATIN-1\nBody",
       false,
       {KludgeKind::Control, KludgeKind::Charset, KludgeKind::Charset},
       {"1:2/3 @20240101", "CP850 2", "LATIN-1"},
       "Body"},
      {"a line that starts with an attribute code is text",
       "\x01MSGID: 1:2/3 1\n\x01HHello \x01yall\n\x01rred\n",
       false,
       {KludgeKind::MessageId},
       {"1:2/3 1"},
       "\x01HHello \x01yall\n\x01rred\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KludgeBlock block = SplitKludgeLines(c.text, c.qwke);
    std::vector<KludgeKind> kinds;
    std::vector<std::string> values;
    for (const KludgeLine& line : block.lines) {
      kinds.push_back(line.kind);
      values.emplace_back(line.value);
    }
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(block.shown, c.shown);
    // Hidden and shown together are the text: a key shows the one, Copy
    // can take both.
    EXPECT_EQ(std::string(block.kludges) + std::string(block.shown), c.text);
  }
}

TEST(KludgeLinesTest, LinesKeepTheirWholeTextAndTheFirstValueCounts) {
  const std::string text = "@MSGID: <first@x>\n\x01MSGID: 1:2/3 abc\n@REPLY:<r@x>\nBody";
  const KludgeBlock block = SplitKludgeLines(text, false);
  ASSERT_EQ(block.lines.size(), 3u);
  EXPECT_EQ(block.lines[0].line, "@MSGID: <first@x>");
  EXPECT_EQ(block.lines[1].line, "\x01MSGID: 1:2/3 abc");
  EXPECT_EQ(KludgeValue(block, KludgeKind::MessageId), "<first@x>");
  EXPECT_EQ(KludgeValue(block, KludgeKind::Reply), "<r@x>");
  EXPECT_EQ(KludgeValue(block, KludgeKind::Via), "");
}

}  // namespace
}  // namespace tavro
