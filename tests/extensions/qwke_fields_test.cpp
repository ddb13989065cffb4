// QWKE: which packets are QWKE, the long fields their texts carry, and the
// kludge lines a reply to a QWKE door starts with.
#include "reader/files/qwke_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "reader/files/control_file.h"
#include "reader/files/index_files.h"
#include "reader/files/messages_dat.h"
#include "reader/files/reply_file.h"
#include "tests/support/packet_builder.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::MessageSpec;
using testsupport::PacketBuilder;
using testsupport::TempDir;

TEST(QwkeFieldsTest, PacketIsQwkeByToReaderExtOrDoorId) {
  TempDir plain, withFile;
  ASSERT_TRUE(withFile.Write("toreader.ext", "ALIAS PAT\r\n"));
  EXPECT_FALSE(IsQwkePacket(plain.Path(), nullptr));
  EXPECT_TRUE(IsQwkePacket(withFile.Path(), nullptr));

  struct DoorCase {
    const char* door;
    const char* system;
    bool qwke;
  };
  const DoorCase doors[] = {
      {"MultiDoor QWKE", "", true},
      {"Mail", "Some BBS 2.0 (qwke)", true},
      {"QWKEND Mailer", "QWK door", false},
      {"Mail", "", false},
  };
  for (const DoorCase& d : doors) {
    SCOPED_TRACE(d.door);
    DoorInfo door;
    door.door = d.door;
    door.system = d.system;
    EXPECT_EQ(IsQwkePacket(plain.Path(), &door), d.qwke);
  }
}

TEST(QwkeFieldsTest, KludgeLinesGiveTheLongFieldsAndWhereTheTextStarts) {
  const std::string text =
      "To: Marguerite van der Hoeven-Castellano\n"
      "Subject: This is a test of the system, as you can see!\n"
      "\n"
      "The text.\n";
  const QwkeFields fields = ReadQwkeFields(text);
  EXPECT_EQ(fields.to, "Marguerite van der Hoeven-Castellano");
  EXPECT_EQ(fields.from, "");
  EXPECT_EQ(fields.subject, "This is a test of the system, as you can see!");
  EXPECT_EQ(text.substr(fields.textStart), "The text.\n");

  const QwkeFields none = ReadQwkeFields("Dear all,\nTo: whom it may concern\n");
  EXPECT_EQ(none.to, "");
  EXPECT_EQ(none.textStart, 0u);
}

TEST(QwkeFieldsTest, ReplyKludgeLinesOnlyForFieldsTooLongForTheHeader) {
  const std::string fits(25, 'a');
  const std::string subject40 = "A subject of forty characters, like so!!";
  ASSERT_EQ(subject40.size(), 40u);
  EXPECT_EQ(QwkeKludgeLines(fits, fits, fits), "");
  EXPECT_EQ(QwkeKludgeLines("ALL", "PAT READER", subject40), "Subject: " + subject40 + "\n\n");
  EXPECT_EQ(QwkeKludgeLines(fits + "b", "", subject40),
            "To: " + fits + "b\nSubject: " + subject40 + "\n\n");
  // A line end inside a field would end the kludge line early.
  EXPECT_EQ(QwkeKludgeLines("", "",
                            "Two\nlines and\xe3"
                            "another one here"),
            "Subject: Two lines and another one here\n\n");
}

// A reply with a 40-character subject, as the reply flow stores it for a
// QWKE door: its kludge line is the start of the stored text, and reads
// back as the whole subject.
TEST(QwkeFieldsTest, AStoredReplyKeepsItsKludgeLine) {
  const std::string forty = "Re: picnic at the lake: who brings what?";
  ASSERT_EQ(forty.size(), 40u);
  MessageSpec reply;
  reply.subject = forty;
  MessageHeader header = PacketBuilder::MakeHeader(reply, 1, "0");
  TempDir dir;
  ASSERT_EQ(
      AppendReply(dir.Path(), header,
                  QwkeKludgeLines("ALL", "PAT READER", forty) + "See you there.\n", "TESTBBS"),
      1);
  const std::string stored = testsupport::ReadFileBytes(dir.File("TESTBBS.MSG"));
  ASSERT_EQ(stored.size(), 3 * kBlockSize);
  EXPECT_EQ(stored.substr(2 * kBlockSize, 51), "Subject: " + forty + "\xE3\xE3");

  const auto index = ReadIndex(dir.Path(), kRepliesSelector);
  ASSERT_TRUE(index);
  const auto text = ReadReply(dir.Path(), &*index, 0, header, "TESTBBS");
  ASSERT_TRUE(text);
  const QwkeFields fields = ReadQwkeFields(*text);
  EXPECT_EQ(fields.subject, forty);
  EXPECT_EQ(fields.to, "");
  EXPECT_EQ(text->substr(fields.textStart, 15), "See you there.\n");
}

}  // namespace
}  // namespace tavro
