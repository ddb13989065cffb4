// The fields a message shows: the header's, unless HEADERS.DAT or a QWKE
// kludge line gives a whole field that can stand for them.
#include "reader/files/message_fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "reader/files/headers_dat.h"
#include "reader/files/kludge_lines.h"
#include "tests/support/packet_builder.h"

namespace tavro {
namespace {

using testsupport::MessageSpec;
using testsupport::PacketBuilder;

TEST(MessageFieldsTest, WhichLongFieldsStandForTheHeaders) {
  struct Case {
    const char* header;
    std::string field;
    bool fits;
  };
  const Case cases[] = {
      {"MARGUERITE VAN DER HOEVEN", "Marguerite van der Hoeven-Castellano", true},
      {"ALL", "All", true},
      {"Re: the picnic at the lak   ", "Re: the picnic at the lake, and who brings what", true},
      {"M\x81LLER, HANS", "M\xc3\xbcller, Hans-J\xc3\xbcrgen von Steinfurt", true},
      {"MARGUERITE", "Bartholomew Fitzgerald-Okonkwo", false},
      {"Re: the picnic at the lake", "Re: the picnic", false},
      {"PAT", "", false},
      {"PAT", "Pat\x01Quinn", false},
      {"PAT", "Pat Quinn\x7f", false},
      {"PAT", "Pat " + std::string(kMaxLongField, 'Q'), false},
      {"", "Anyone at all", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(LongFieldFits(c.header, c.field), c.fits);
  }
}

TEST(MessageFieldsTest, FieldsComeFromTheSectionElseQwkeElseTheHeader) {
  struct Case {
    const char* name;
    const char* to;  // the header's fields
    const char* from;
    const char* subject;
    std::string section;  // HEADERS.DAT keys of the message's section; none when empty
    std::string text;     // kludge lines at the top of its text, QWKE packet
    MessageFields expected;
  };
  const Case cases[] = {
      {"the header alone",
       "ALL",
       "PAT QUINN",
       "Hello",
       "",
       "Body\n",
       {"ALL", "PAT QUINN", "Hello", false, "", "", std::nullopt}},
      {"a section that fits",
       "ALL",
       "Marguerite van der Hoeven-",
       "Re: the picnic at the lak",
       "Utf8: true\nMessage-ID: <5@lakeside>\nIn-Reply-To: <4@lakeside>\n"
       "WhenWritten: 20211128101530-0600 4168\nSender: Marguerite van der Hoeven-Castellano\n"
       "To: All\nSubject: Re: the picnic at the lake, and who brings what\n",
       "@MSGID: <other@x>\nBody\n",
       {"All", "Marguerite van der Hoeven-Castellano",
        "Re: the picnic at the lake, and who brings what", true, "<5@lakeside>", "<4@lakeside>",
        -360}},
      {"a section of another message is not used at all",
       "ALL",
       "PAT QUINN",
       "Hello",
       "Utf8: true\nMessage-ID: <5@lakeside>\nSender: Bartholomew Fitzgerald-Okonkwo\n",
       "@MSGID: <9@vert>\n@REPLY: <8@vert>\n\nBody\n",
       {"ALL", "PAT QUINN", "Hello", false, "<9@vert>", "<8@vert>", std::nullopt}},
      {"a section shorter than the header is another message's",
       "ALL",
       "PAT QUINN",
       "Re: the picnic at the lak",
       "Subject: Re: the picnic\nUtf8: true\n",
       "",
       {"ALL", "PAT QUINN", "Re: the picnic at the lak", false, "", "", std::nullopt}},
      // Judged field by field: the BBS writes Sender: before it makes the
      // header's From "name@address" for netmail.
      {"a Sender shorter than the header's From leaves the rest of the section",
       "ALL",
       "Pat Quinn@1:14/931.7",
       "Gr\xC3\xBC\xC3\x9F" "e aus dem Norden und vo",
       "Utf8: true\nSender: Pat Quinn\n"
       "Subject: Gr\xC3\xBC\xC3\x9F" "e aus dem Norden und vom See\n",
       "",
       {"ALL", "Pat Quinn@1:14/931.7", "Gr\xC3\xBC\xC3\x9F" "e aus dem Norden und vom See", true,
        "", "", std::nullopt}},
      {"a field longer than 255 bytes is taken whole, the section with it",
       "ALL",
       "PAT QUINN",
       "Gr\xC3\xBC\xC3\x9F" "e, und dann ein sehr",
       "Utf8: true\nSubject: Gr\xC3\xBC\xC3\x9F" "e, und dann ein sehr " + std::string(300, 'l') +
           "\n",
       "",
       {"ALL", "PAT QUINN", "Gr\xC3\xBC\xC3\x9F" "e, und dann ein sehr " + std::string(300, 'l'),
        true, "", "", std::nullopt}},
      {"QWKE lines where the section says nothing",
       "MAXIMILIAN VON ROTHENBURG",
       "PAT QUINN",
       "A subject longer than the",
       "Subject: A subject longer than the header holds\n",
       "To: Maximilian von Rothenburg-Ebersberg\nSubject: ignored, the section has one\n\nBody\n",
       {"Maximilian von Rothenburg-Ebersberg", "PAT QUINN",
        "A subject longer than the header holds", false, "", "", std::nullopt}},
      {"a QWKE line that does not fit is not used",
       "ALL",
       "PAT QUINN OF THE LAKESIDE",
       "Hello",
       "",
       "To: Somebody Else Entirely, not the header's\nFrom: Pat Quinn of the Lakeside BBS\n\nBody",
       {"ALL", "Pat Quinn of the Lakeside BBS", "Hello", false, "", "", std::nullopt}},
      // The message list and the reading window read the lines by this one
      // rule: a header field shorter than 25 characters has no long field.
      {"a QWKE line under a field shorter than the header's is text",
       "ALL",
       "PAT QUINN",
       "Hello",
       "",
       "To: all members of the club,\nFrom: Pat Quinn of the Lakeside BBS\n\nBody",
       {"ALL", "PAT QUINN", "Hello", false, "", "", std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageSpec spec;
    spec.to = c.to;
    spec.from = c.from;
    spec.subject = c.subject;
    const MessageHeader header = PacketBuilder::MakeHeader(spec, 2, "1");
    const HeadersDat dat = ParseHeadersDat("[80]\n" + c.section, 1024, 1);
    const HeadersDatEntry* section = c.section.empty() ? nullptr : dat.Find(0x80);
    ASSERT_EQ(section == nullptr, c.section.empty());
    const KludgeBlock kludges = SplitKludgeLines(c.text, true);
    const MessageFields fields = ResolveMessageFields(header, section, &kludges);
    EXPECT_EQ(fields.to, c.expected.to);
    EXPECT_EQ(fields.from, c.expected.from);
    EXPECT_EQ(fields.subject, c.expected.subject);
    EXPECT_EQ(fields.utf8, c.expected.utf8);
    EXPECT_EQ(fields.messageId, c.expected.messageId);
    EXPECT_EQ(fields.inReplyTo, c.expected.inReplyTo);
    EXPECT_EQ(fields.zoneMinutes, c.expected.zoneMinutes);
  }
}

TEST(MessageFieldsTest, WrittenTimeIsUtcAndTheWritersOffset) {
  // 2021-11-28 16:15 UTC in minutes since 1970.
  constexpr std::int32_t kUtc = 27301935;
  const struct {
    const char* when;
    std::optional<std::pair<std::int32_t, int>> expected;
  } cases[] = {
      {"20211128101530-0600 4168", std::pair{kUtc, -360}},
      {"2021-11-28T10:15:30-06:00", std::pair{kUtc, -360}},
      {"20211128161500Z", std::pair{kUtc, 0}},
      {"20211128214500+0530", std::pair{kUtc, 330}},
      {"20211128101530", std::nullopt},  // no zone: no time to compare
      {"20211328101530-0600", std::nullopt},
      {"20211128101530-1600", std::nullopt},  // no such offset
      {"2021-11-28", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<WrittenTime> written = WrittenTimeOf(c.when);
    ASSERT_EQ(written.has_value(), c.expected.has_value()) << c.when;
    if (written) {
      EXPECT_EQ(written->utcMinutes, c.expected->first) << c.when;
      EXPECT_EQ(written->zoneMinutes, c.expected->second) << c.when;
    }
  }
}

// A window shows at most 255 bytes of a field, never half a character.
TEST(MessageFieldsTest, ShownPartCutsAtACharacter) {
  const std::string ascii(300, 'a');
  const std::string straddling = std::string(254, 'a') + "\xC3\xBC" + "tail";
  EXPECT_EQ(ShownPart("short", true), "short");
  EXPECT_EQ(ShownPart(ascii, true), ascii.substr(0, kMaxLongField));
  EXPECT_EQ(ShownPart(straddling, true), std::string(254, 'a'));
  EXPECT_EQ(ShownPart(straddling, false), straddling.substr(0, kMaxLongField));
}

TEST(MessageFieldsTest, WithoutTheTextOnlyTheSectionCounts) {
  MessageSpec spec;
  spec.from = "Guinevere Featherstonehaugh";
  const MessageHeader header = PacketBuilder::MakeHeader(spec, 1, "1");
  const HeadersDat dat =
      ParseHeadersDat("[80]\nSender: Guinevere Featherstonehaugh-Smythe\n", 1024, 1);
  EXPECT_EQ(ResolveMessageFields(header, dat.Find(0x80), nullptr).from,
            "Guinevere Featherstonehaugh-Smythe");
  EXPECT_EQ(ResolveMessageFields(header, nullptr, nullptr).from, "Guinevere Featherstonehau");
}

}  // namespace
}  // namespace tavro
