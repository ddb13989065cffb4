// UTF-8 replies to a BBS that speaks UTF-8: finished from the editor's
// UTF-8 text, packed with a HEADERS.DAT of their own that the reader's own
// parser reads back field for field, merged by Append, and followed by
// their sections through re-addressing, deletion and the start's repair;
// a BBS in CP437 packs as before.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "reader/compose/finish_reply.h"
#include "reader/compose/utf8_reply.h"
#include "reader/files/headers_dat.h"
#include "reader/files/reply_file.h"
#include "reader/files/reply_sections.h"
#include "reader/platform/cp437.h"
#include "reader/platform/file_system.h"
#include "reader/settings/program_options.h"
#include "tests/packing/packing_home.h"
#include "tests/support/run_program.h"

namespace tavro {
namespace {

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

constexpr const char* kCutline = "Tavro";
const std::string kRecipient = "Zo\xC3\xAB \xC5\x81ukasiewicz";  // Zoë Łukasiewicz
const std::string kSubject = "Gr\xC3\xBC\xC3\x9F" "e aus \xC5\x81\xC3\xB3" "d\xC5\xBA";  // Grüße aus Łódź
const std::string kMessageId = "<61A3E012.4.general@lakeside>";
// Polish, and Japanese whose characters start with 0xE3, the byte that
// ends a line of a QWK text.
const std::string kText = "Dzi\xC4\x99ki, Zo\xC3\xAB! \xE3\x81\xAF\xE3\x81\x84\n";

std::string Padded(const std::string& field) {
  std::string padded = field;
  padded.resize(header::kNameWidth, ' ');
  return padded;
}

class Utf8Replies : public PackingHome {
 protected:
  std::string Packet() const { return outbound_ + "/DEMO1.REP"; }

  // A reply finished from the editor's file as the envelope leaves it: the
  // CP437 forms in the header, the recipient at From.
  FinishResult Finish(bool utf8, const std::string& recipient, const std::string& subject,
                      const std::string& text) {
    EditSession session;
    session.directory = kBbs;
    session.control.bbsId = kBbs;
    session.control.userName = "TEST USER";
    session.utf8 = utf8;
    session.utf8To = recipient;
    session.utf8Subject = subject;
    session.inReplyTo = utf8 ? kMessageId : "";
    session.header = Reply(3, "TEST USER", "Re: " + Utf8ToCp437(subject));
    const std::string to = Padded(Utf8ToCp437(recipient));
    std::copy(to.begin(), to.end(), session.header.bytes + header::kFrom);
    session.temporaryFile = root_.File("tvrreply.000");
    WriteFileBytes(session.temporaryFile, text);
    ProgramOptions options = Options();
    options.preferences.useCutline = false;
    return FinishReply(session, kCutline, options);
  }

  // The packet's HEADERS.DAT as the reader reads a packet's.
  HeadersDat PacketSections(std::string& bytes) const {
    bytes = Unzipped(Packet(), kHeadersDatName);
    const std::string messages = Unzipped(Packet(), "DEMO1.MSG");
    return ParseHeadersDat(bytes, messages.size(), 100);
  }
};

TEST_F(Utf8Replies, AReplyRoundTripsThroughThePacketByteForByte) {
  ASSERT_EQ(Finish(true, kRecipient, kSubject, kText), FinishResult::kStored);
  ASSERT_EQ(Finish(true, "Sysop", "Plain", "Only ASCII here.\n"), FinishResult::kStored);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  ASSERT_EQ(Pack(true).result, PackResult::Packed);

  const std::string messages = Unzipped(Packet(), "DEMO1.MSG");
  // The header holds the CP437 forms, the text its UTF-8 bytes.
  EXPECT_EQ(messages.substr(128 + header::kTo, header::kNameWidth),
            Padded("Zo\x89 ?ukasiewicz"));
  EXPECT_EQ(messages.substr(128 + header::kSubject, header::kNameWidth),
            Padded("Re: Gr\x81\xE1" "e aus ?\xA2" "d?"));
  std::string stored = kText;
  stored.back() = '\xE3';
  EXPECT_EQ(messages.substr(256, stored.size()), stored);

  std::string bytes;
  const HeadersDat sections = PacketSections(bytes);
  ASSERT_EQ(sections.Count(), 2u) << bytes;
  const HeadersDatEntry* first = sections.Find(128);
  ASSERT_TRUE(first) << bytes;
  EXPECT_TRUE(first->utf8);
  EXPECT_EQ(first->to, kRecipient);
  EXPECT_EQ(first->subject, "Re: " + kSubject);
  EXPECT_EQ(first->inReplyTo, kMessageId);
  EXPECT_EQ(ZoneMinutes(first->whenWritten), local.tm_gmtoff / 60);
  EXPECT_EQ(first->whenWritten.size(), 19u);
  // The second reply's header follows the first's two blocks.
  const HeadersDatEntry* second = sections.Find(3 * 128);
  ASSERT_TRUE(second) << bytes;
  EXPECT_FALSE(second->utf8);
  EXPECT_EQ(second->to, "Sysop");
  EXPECT_EQ(second->subject, "Re: Plain");
  EXPECT_EQ(second->inReplyTo, kMessageId);
  // Packed replies take their sections along.
  EXPECT_FALSE(FileExists(std::string(kBbs) + "/" + kReplySectionsName));
}

TEST_F(Utf8Replies, ACodePageBbsPacksAsBefore) {
  ASSERT_EQ(Finish(false, "", "", "Caf\x82 au lait\n"), FinishResult::kStored);
  EXPECT_FALSE(FileExists(std::string(kBbs) + "/" + kReplySectionsName));
  const std::string replies = ReadFileBytes("DEMO1/DEMO1.MSG");
  ASSERT_EQ(Pack(true).result, PackResult::Packed);
  EXPECT_EQ(Unzipped(Packet(), "DEMO1.MSG"), replies);
  EXPECT_EQ(testsupport::RunProgram({"unzip", "-l", Packet(), kHeadersDatName}), 11)
      << "no HEADERS.DAT in the packet";
}

TEST_F(Utf8Replies, AppendMergesTheOldPacketsSections) {
  ASSERT_EQ(Finish(true, kRecipient, kSubject, kText), FinishResult::kStored);
  ASSERT_EQ(Pack(true).result, PackResult::Packed);
  ASSERT_EQ(Finish(true, "Sysop", "Second", "Noch eine Antwort f\xC3\xBCr dich.\n"),
            FinishResult::kStored);
  const std::uint64_t newReplies = ReadFileBytes("DEMO1/DEMO1.MSG").size();
  ASSERT_EQ(Pack(true).result, PackResult::Packed);

  std::string bytes;
  const HeadersDat sections = PacketSections(bytes);
  ASSERT_EQ(sections.Count(), 2u) << bytes;
  ASSERT_TRUE(sections.Find(128)) << bytes;
  EXPECT_EQ(sections.Find(128)->subject, "Re: Second");
  // The old packet's reply follows the new ones, without its id block.
  const HeadersDatEntry* older = sections.Find(newReplies);
  ASSERT_TRUE(older) << bytes;
  EXPECT_EQ(older->to, kRecipient);
  EXPECT_EQ(older->subject, "Re: " + kSubject);
  const std::string messages = Unzipped(Packet(), "DEMO1.MSG");
  EXPECT_EQ(messages.substr(newReplies + header::kSubject, 4), "Re: ");
}

TEST_F(Utf8Replies, SectionsFollowTheirRepliesThroughReaddressDeleteAndRepair) {
  ASSERT_EQ(Finish(true, kRecipient, kSubject, kText), FinishResult::kStored);
  ASSERT_EQ(Finish(true, "Sysop", "Plain", "ASCII.\n"), FinishResult::kStored);
  const auto sectionAt = [](std::uint16_t position) {
    const auto index = ReadIndex(kBbs, kRepliesSelector);
    MessageHeader h;
    EXPECT_TRUE(index && ReadReplyBlock(kBbs, *index, position, h, kBbs) == 128);
    return SectionOfStoredReply(kBbs, kBbs, h);
  };
  ASSERT_TRUE(sectionAt(0));
  ASSERT_TRUE(sectionAt(1));

  // Re-addressed: the first keeps its UTF-8 recipient while the header's
  // CP437 form stays, and takes the new subject.
  {
    const auto index = ReadIndex(kBbs, kRepliesSelector);
    ASSERT_TRUE(index);
    MessageHeader stored;
    ASSERT_EQ(ReadReplyBlock(kBbs, *index, 0, stored, kBbs), 128);
    MessageHeader block = stored;
    const std::string subject = Padded("Another topic");
    std::copy(subject.begin(), subject.end(), block.bytes + header::kSubject);
    ASSERT_TRUE(ReaddressStoredReply(kBbs, *index, 0, stored, block, kBbs,
                                     "Zo\x89 ?ukasiewicz", "Another topic"));
  }
  const auto readdressed = sectionAt(0);
  ASSERT_TRUE(readdressed);
  EXPECT_EQ(readdressed->to, kRecipient);
  EXPECT_EQ(readdressed->subject, "Another topic");
  EXPECT_TRUE(readdressed->utf8);
  EXPECT_EQ(ReadReplySections(kBbs).size(), 2u);

  // A deletion takes the section along; so does the last one, the file too.
  ASSERT_EQ(DeleteReply(kBbs, 0, kBbs), 1);
  EXPECT_EQ(ReadReplySections(kBbs).size(), 1u);
  ASSERT_TRUE(sectionAt(0));
  EXPECT_EQ(sectionAt(0)->subject, "Re: Plain");

  // An append cut off before its index record: the start cuts its blocks
  // away and its section with them.
  const std::string sections = ReadFileBytes(std::string(kBbs) + "/" + kReplySectionsName);
  const std::string index = ReadFileBytes("DEMO1/Replies.NDX");
  ASSERT_EQ(Finish(true, kRecipient, "Cut off", kText), FinishResult::kStored);
  WriteFileBytes("DEMO1/Replies.NDX", index);
  EXPECT_EQ(RepairReplyFiles(kBbs, kBbs), std::vector<ReplyFinding>{ReplyFinding::AppendUndone});
  EXPECT_EQ(ReadFileBytes(std::string(kBbs) + "/" + kReplySectionsName), sections);

  ASSERT_EQ(DeleteReply(kBbs, 0, kBbs), 1);
  EXPECT_FALSE(FileExists(std::string(kBbs) + "/" + kReplySectionsName));
}

TEST_F(Utf8Replies, TheBbsSettingOrItsPacketDecides) {
  // A packet whose HEADERS.DAT marks its second message UTF-8.
  WriteFileBytes("DEMO1/MESSAGES.DAT", std::string(3 * 128, ' '));
  WriteFileBytes("DEMO1/Headers.Dat", "[80]\nSender: Sysop\n\n[100]\nUtf8: true\n");
  ASSERT_TRUE(CreateDirectory("PLAIN"));
  WriteFileBytes("PLAIN/Messages.Dat", std::string(3 * 128, ' '));
  WriteFileBytes("PLAIN/HEADERS.DAT", "[80]\nUtf8: false\n");
  const struct {
    const char* directory;
    ReplyCharset setting;
    bool answeredUtf8;
    bool utf8;
  } cases[] = {
      {"DEMO1", ReplyCharset::kAsPacket, false, true},
      {"PLAIN", ReplyCharset::kAsPacket, false, false},
      {"PLAIN", ReplyCharset::kAsPacket, true, true},
      {"NONE", ReplyCharset::kAsPacket, false, false},
      {"PLAIN", ReplyCharset::kUtf8, false, true},
      {"DEMO1", ReplyCharset::kCodePage, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RepliesInUtf8(c.directory, c.setting, c.answeredUtf8), c.utf8)
        << c.directory << " " << static_cast<int>(c.setting) << " " << c.answeredUtf8;
  }
}

struct FieldCase {
  const char* name;
  std::string proposed;
  std::string cp437;
  std::string utf8;
};

TEST(Utf8Field, TheProposalStaysWhileTheEnvelopeLeavesItsCodePageForm) {
  const FieldCase cases[] = {
      {"unchanged", kRecipient, "Zo\x89 ?ukasiewicz", kRecipient},
      {"Re: put before it", kSubject, "Re: Gr\x81\xE1" "e aus ?\xA2" "d?", "Re: " + kSubject},
      {"changed in the envelope", kRecipient, "Zo\x89 Smith", "Zo\xC3\xAB Smith"},
      {"nothing proposed", "", "Caf\x82", "Caf\xC3\xA9"},
      {"cleared", kRecipient, "", ""},
  };
  for (const FieldCase& c : cases) {
    EXPECT_EQ(Utf8Field(c.proposed, c.cp437), c.utf8) << c.name;
  }
}

}  // namespace
}  // namespace tavro
