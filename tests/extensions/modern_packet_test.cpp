// A generated packet of a BBS of today read back: what HEADERS.DAT, the
// QWKE and other kludge lines and the ANSI texts give for each message.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "reader/files/control_file.h"
#include "reader/files/headers_dat.h"
#include "reader/files/index_files.h"
#include "reader/files/kludge_lines.h"
#include "reader/files/message_fields.h"
#include "reader/files/messages_dat.h"
#include "reader/files/qwke_fields.h"
#include "reader/platform/file_system.h"
#include "reader/reading/ansi_screen.h"
#include "tests/support/temp_dir.h"
#include "tools/packet_generator.h"

namespace tavro {
namespace {

using testsupport::TempDir;

std::string WithoutTrailingBlanks(std::string field) {
  return field.erase(field.find_last_not_of(' ') + 1);
}

struct ReadMessageFields {
  std::uint16_t conference = 0;
  std::string headerFrom;  // the 1990s field
  MessageFields fields;
  KludgeBlock kludges;
  std::string text;
  bool ansi = false;
};

TEST(ModernPacketTest, FieldsReadFromAGeneratedPacket) {
  packetgen::GeneratorOptions options;
  options.messages = 60;
  options.conferences = 2;
  options.extensions = true;
  TempDir dir;
  ASSERT_TRUE(packetgen::GeneratePacket(options).WriteDirectory(dir.Path()));

  const auto door = ReadDoorFile(dir.Path());
  const bool qwke = IsQwkePacket(dir.Path(), door.get());
  ASSERT_TRUE(qwke);
  const auto size = FileSize(JoinPath(dir.Path(), "MESSAGES.DAT"));
  ASSERT_TRUE(size);
  const auto headersDat = ReadHeadersDat(dir.Path(), *size, options.messages);
  ASSERT_TRUE(headersDat);
  ASSERT_EQ(headersDat->Count(), options.messages);

  std::map<std::string, ReadMessageFields> byNumber;
  for (std::uint16_t conference = 0; conference < options.conferences; ++conference) {
    const auto index = ReadIndex(dir.Path(), conference);
    ASSERT_TRUE(index);
    for (std::uint16_t i = 0; i < IndexCount(*index); ++i) {
      MessageHeader header;
      const auto text = ReadMessage(dir.Path(), &*index, i, header);
      ASSERT_TRUE(text);
      ReadMessageFields& read = byNumber[WithoutTrailingBlanks(
          HeaderField(header, header::kNumber, header::kNumberWidth))];
      read.conference = conference;
      read.headerFrom =
          WithoutTrailingBlanks(HeaderField(header, header::kFrom, header::kNameWidth));
      read.text = *text;
      read.kludges = SplitKludgeLines(read.text, qwke);
      const HeadersDatEntry* section =
          headersDat->Find(static_cast<std::uint64_t>((*index)[i].block) * kBlockSize);
      ASSERT_NE(section, nullptr);
      read.fields = ResolveMessageFields(header, section, &read.kludges);
      read.ansi = HoldsAnsi(read.kludges.shown);
      // Where the packet says a field twice, both say the same.
      for (const KludgeKind kind :
           {KludgeKind::LongTo, KludgeKind::LongFrom, KludgeKind::LongSubject}) {
        const std::string_view value = KludgeValue(read.kludges, kind);
        const std::string& field = kind == KludgeKind::LongTo     ? read.fields.to
                                   : kind == KludgeKind::LongFrom ? read.fields.from
                                                                  : read.fields.subject;
        if (!value.empty()) {
          EXPECT_EQ(value, field);
        }
      }
      EXPECT_TRUE(SplitKludgeLines(read.kludges.shown, qwke).lines.empty());
    }
  }
  ASSERT_EQ(byNumber.size(), options.messages);

  struct Expected {
    const char* number;
    const char* from;  // empty: the header's
    bool utf8;
    bool ansi;
    std::size_t kludgeLines;  // at the top of the text
  };
  const Expected table[] = {
      {"1000", "", false, false, 2},                                      // @MSGID, @TZ
      {"1001", "Marguerite van der Hoeven-Castellano", false, false, 2},  // From:, Subject:
      {"1002", "", true, false, 0},
      {"1003", "", false, false, 4},  // @MSGID, @TZ, two FidoNet lines
      {"1004", "", false, true, 0},
      {"1005", "Bartholomew Fitzgerald-Okonkwo", false, false, 2},
      {"1007", "", true, false, 0},
  };
  for (const Expected& e : table) {
    SCOPED_TRACE(e.number);
    const ReadMessageFields& read = byNumber.at(e.number);
    if (*e.from) {
      EXPECT_EQ(read.fields.from, e.from);
      EXPECT_EQ(read.headerFrom, std::string(e.from).substr(0, header::kNameWidth));
    } else {
      EXPECT_EQ(read.fields.from, read.headerFrom);
    }
    EXPECT_EQ(read.fields.utf8, e.utf8);
    EXPECT_EQ(read.ansi, e.ansi);
    EXPECT_EQ(read.fields.messageId,
              "<" + std::string(e.number) + "." + std::to_string(read.conference) + "@lakeside>");
    EXPECT_EQ(read.fields.zoneMinutes, -360);
    EXPECT_EQ(read.kludges.lines.size(), e.kludgeLines);
  }
  // A reply's In-Reply-To names a message of the packet, in its conference.
  std::size_t replies = 0;
  for (const auto& [number, read] : byNumber) {
    if (read.fields.inReplyTo.empty()) continue;
    ++replies;
    const std::string answered = read.fields.inReplyTo.substr(1, 4);
    ASSERT_EQ(byNumber.count(answered), 1u) << number;
    EXPECT_EQ(byNumber.at(answered).fields.messageId, read.fields.inReplyTo);
  }
  EXPECT_GT(replies, 10u);
}

}  // namespace
}  // namespace tavro
