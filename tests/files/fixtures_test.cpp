// The fixture packets were made by another program;
// reading them checks the readers against bytes this project did not write.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "reader/files/control_file.h"
#include "reader/files/index_files.h"
#include "reader/files/message_views.h"
#include "reader/files/messages_dat.h"
#include "reader/reading/reading_state.h"
#include "tests/support/packet_builder.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::BlockOf;
using testsupport::TempDir;

// These strings are compared with what HeaderField returns: leading blanks of a fixed-width field
// stay and trailing ones go, so a number reads "      1" while a sender is plain "SYSOP".
struct ExpectedMessage {
  const char* number;
  const char* date;
  const char* time;
  const char* to;
  const char* from;
  const char* subject;
  // ExpectMessage does not look at the text. Calls that check only a header pass "" here, and the
  // text is compared separately with what ReadMessage returns.
  const char* text;
};

// Holds what differs between the packets. Values that all three share, such as the city and the
// phone, stand in the test itself.
struct Fixture {
  const char* packet;
  const char* bbsName;
  const char* bbsId;
  const char* packetTime;
  std::uint16_t conferenceCount;
  ExpectedMessage first;  // the one message of 000.NDX
};

const Fixture kFixtures[] = {
    {"DEMO1.QWK",
     "Demo BBS",
     "DEMO1",
     "09:00:00",
     1,
     {"      1", "01-11-26", "09:00", "DEMO USER", "SYSOP", "TEST MESSAGE",
      "Hello from DEMO1!\nThis is a single test message.\n"}},
    {"ANSI_DEMO.QWK",
     "ANSI Demo BBS",
     "ANSIDEMO",
     "12:00:00",
     1,
     {"      1", "01-11-26", "12:00", "ALL", "SYSOP", "ANSI in body",
      "\x1b[32mGreen\x1b[0m and \x1b[31mRed\x1b[0m inside message body.\nSecond line.\n"
      "\x1b[1mBold-ish\x1b[0m end.\n"}},
    {"MULTICNF.QWK",
     "MultiConf Demo BBS",
     "MULTICNF",
     "10:00:00",
     2,
     {"      1", "01-11-26", "10:00", "ALL", "SYSOP", "Welcome",
      "Welcome to MULTICNF.QWK\nThis packet contains multiple conferences and indices.\n"}},
};

// Unpacks a fixture packet with Info-ZIP unzip into `dir`.
::testing::AssertionResult Unpack(const char* packet, const TempDir& dir) {
  const std::string path = std::string(TAVRO_FIXTURE_DIR) + "/" + packet;
  // Checked before unzip runs, so that an absent fixture is reported as missing rather than as a
  // bare unzip exit code.
  if (access(path.c_str(), R_OK) != 0) {
    return ::testing::AssertionFailure() << "the fixture packet " << path << " is missing";
  }
  // With -o unzip overwrites without asking; a question on the terminal could leave the test
  // waiting for an answer.
  const int code = testsupport::RunProgram({"unzip", "-q", "-o", path, "-d", dir.Path()});
  if (code != 0) return ::testing::AssertionFailure() << "unzip of " << path << " gave " << code;
  return ::testing::AssertionSuccess();
}

// Besides the fields of `m`, this holds what the fixture messages have in common: the status, the
// block count and the active byte. The checks are EXPECTs, so one call reports every field that is
// wrong.
void ExpectMessage(const MessageHeader& h, const ExpectedMessage& m) {
  EXPECT_EQ(h.bytes[header::kStatus], '*');
  EXPECT_EQ(HeaderField(h, header::kNumber, header::kNumberWidth), m.number);
  EXPECT_EQ(HeaderField(h, header::kDate, header::kDateWidth), m.date);
  EXPECT_EQ(HeaderField(h, header::kTime, header::kTimeWidth), m.time);
  EXPECT_EQ(HeaderField(h, header::kTo, header::kNameWidth), m.to);
  EXPECT_EQ(HeaderField(h, header::kFrom, header::kNameWidth), m.from);
  EXPECT_EQ(HeaderField(h, header::kSubject, header::kNameWidth), m.subject);
  // The count includes the header block itself: 2 is the header and one 128-byte block of text.
  EXPECT_EQ(HeaderBlockCount(h), 2);
  EXPECT_EQ(h.bytes[header::kActive], 0xE1);
}

TEST(FixturePacketTest, ControlDoorIndexHeaderAndTextReadRight) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.packet);
    // A new directory for each packet, so that a file left by the one before cannot stand in for
    // one that this packet lacks.
    TempDir dir;
    ASSERT_TRUE(Unpack(f.packet, dir));

    const auto info = ReadControlFile(dir.Path());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->bbsName, f.bbsName);
    EXPECT_EQ(info->city, "London, UK");
    EXPECT_EQ(info->phone, "000-000-0000");
    EXPECT_EQ(info->sysop, "John Sysop");
    EXPECT_EQ(info->serial, 0);
    EXPECT_EQ(info->bbsId, f.bbsId);
    EXPECT_EQ(info->packetDate, "01-11-2026");
    EXPECT_EQ(info->packetTime, f.packetTime);
    EXPECT_EQ(info->userName, "DEMO USER");
    // These packets list the conference names without their numbers.
    ASSERT_EQ(info->conferenceCount, f.conferenceCount);
    // The name in the record holds 10 characters, so the second one ends at "General Di". The loop
    // below indexes this array by conference: a fixture with a third conference needs a third name
    // here.
    const char* const names[] = {"Main Board", "General Di"};
    for (std::size_t i = 0; i < info->conferences.size(); ++i) {
      EXPECT_EQ(info->conferences[i].number, i);
      EXPECT_STREQ(info->conferences[i].name, names[i]);
    }
    // The result is a position counted from one: conference 0 is the first entry and gives 1.
    EXPECT_EQ(FindConference(*info, 0), 1u);

    PacketStamp stamp;
    EXPECT_EQ(ReadPacketStamp(dir.Path(), stamp), 1);
    EXPECT_STREQ(stamp.bbsId, f.bbsId);
    EXPECT_STREQ(stamp.packetDate, "01-11-2026");
    EXPECT_STREQ(stamp.packetTime, f.packetTime);

    // Door.ID holds one line without "=": a record with every value empty.
    const auto door = ReadDoorFile(dir.Path());
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->door, "");
    EXPECT_EQ(door->system, "");

    // CountIndex leaves out the end entry that ReadIndex appends, hence 1 here and a size of 2
    // below for the same index.
    EXPECT_EQ(CountIndex(dir.Path(), 0), 1);
    EXPECT_EQ(CountIndex(dir.Path(), kPersonalSelector), 0);
    const auto index = ReadIndex(dir.Path(), 0);
    ASSERT_TRUE(index);
    ASSERT_EQ(index->size(), 2u);
    // BlockOf counts blocks from zero. Block 0 is the start of Messages.Dat, so the first message
    // has its header at block 1; the end entry is marked by -1.
    EXPECT_EQ(BlockOf((*index)[0]), 1);
    EXPECT_EQ(BlockOf((*index)[1]), -1);

    std::vector<MessageHeader> headers;
    // ReadHeaders stops before the end entry and returns the number of headers it put in the
    // vector; asserted first because headers[0] is read next.
    ASSERT_EQ(ReadHeaders(dir.Path(), &*index, headers), 1);
    ExpectMessage(headers[0], f.first);
    EXPECT_EQ(HeaderConference(headers[0]), 0);

    MessageHeader h;
    // ReadMessage fills `h` from the file on its own, so the same expectations are checked again
    // for this second way to a header.
    const auto text = ReadMessage(dir.Path(), &*index, 0, h);
    ASSERT_TRUE(text);
    ExpectMessage(h, f.first);
    EXPECT_EQ(*text, f.first.text);
  }
}

TEST(FixturePacketTest, MultiConferenceIndexIsReadAsItsFloatsSay) {
  TempDir dir;
  ASSERT_TRUE(Unpack("MULTICNF.QWK", dir));
  // 001.NDX holds 5.0 and 9.0: blocks 4 (the text of the message at block
  // 3) and 8 (past the end of the 7-block Messages.Dat).
  EXPECT_EQ(CountIndex(dir.Path(), 1), 2);
  const auto index = ReadIndex(dir.Path(), 1);
  ASSERT_TRUE(index);
  ASSERT_EQ(index->size(), 3u);
  EXPECT_EQ(BlockOf((*index)[0]), 4);
  // `extra` is the fifth byte of the index record, after the four bytes of the float.
  EXPECT_EQ((*index)[0].extra, 1);
  EXPECT_EQ(BlockOf((*index)[1]), 8);

  std::vector<MessageHeader> headers;
  ASSERT_EQ(ReadHeaders(dir.Path(), &*index, headers), 2);
  // Block 4 is text, but ReadHeaders takes the block as it is: its first 13 bytes are the start of
  // the message body.
  EXPECT_EQ(HeaderField(headers[0], 0, 13), "Hi Demo User!");
  // Blocks 0 to 6 exist, so block 8 has nothing to read. The entry still counts as a message and
  // its header stays zero, which keeps headers and index positions in step.
  EXPECT_EQ(headers[1].bytes[0], 0);
  EXPECT_EQ(HeaderBlockCount(headers[1]), 0);
  MessageHeader h;
  // An empty text, not an empty optional: the file could be opened, there was just nothing at that
  // block.
  EXPECT_EQ(ReadMessage(dir.Path(), &*index, 1, h), "");

  // The conference's messages themselves, at blocks 3 and 5.
  const Index direct = {IndexEntry{3, 1}, IndexEntry{5, 1}, IndexEntry{-1, 0}};
  // The vector still holds the headers of the earlier call; ReadHeaders replaces them.
  ASSERT_EQ(ReadHeaders(dir.Path(), &direct, headers), 2);
  ExpectMessage(headers[0], {"      2", "01-11-26", "10:03", "DEMO USER", "ALICE", "Hello", ""});
  ExpectMessage(headers[1],
                {"      3", "01-11-26", "10:07", "ALICE", "DEMO USER", "Re: Hello", ""});
  EXPECT_EQ(HeaderConference(headers[0]), 1);
  // The header is at block 3, so the text starts at block 4, the very block that the index file
  // names as a message.
  EXPECT_EQ(ReadMessage(dir.Path(), &direct, 0, h),
            "Hi Demo User!\nThis is conference 1.\nTesting multi-conf parsing.\n");
  EXPECT_EQ(ReadMessage(dir.Path(), &direct, 1, h),
            "Thanks!\nReplying in the same conference.\nEnd.\n");
}

TEST(FixturePacketTest, MultiConferenceShowsAlicesMessagesInConferenceOne) {
  TempDir dir;
  ASSERT_TRUE(Unpack("MULTICNF.QWK", dir));
  const auto control = ReadControlFile(dir.Path());
  ASSERT_NE(control, nullptr);
  // What a reading window of conference 1 does: its index, the header
  // load, then the messages at the view's positions.
  ReadingState state;
  // The directory, the selector and the index are set before StartHeaderLoad, which works from the
  // state it is given.
  state.directory = dir.Path();
  state.control = *control;
  state.selector = 1;
  // ReadIndex gives blocks 4 and 8 for this conference, as the test above shows. ReadViewIndex
  // leads to the real headers instead, those at blocks 3 and 5, so a reading window has to go
  // through it.
  const auto index = ReadViewIndex(dir.Path(), 1);
  ASSERT_TRUE(index);
  state.index = *index;
  ASSERT_TRUE(StartHeaderLoad(state));
  // The headers and their count may be read only after this wait; until then the load may still be
  // filling them.
  state.headersReady.Wait();
  ASSERT_EQ(state.headerCount, 2);
  ExpectMessage(state.headers[0],
                {"      2", "01-11-26", "10:03", "DEMO USER", "ALICE", "Hello", ""});
  ExpectMessage(state.headers[1],
                {"      3", "01-11-26", "10:07", "ALICE", "DEMO USER", "Re: Hello", ""});
  ASSERT_EQ(IndexCount(state.index), 2);
  MessageHeader h;
  EXPECT_EQ(ReadMessage(dir.Path(), &state.index, 0, h),
            "Hi Demo User!\nThis is conference 1.\nTesting multi-conf parsing.\n");
  EXPECT_EQ(HeaderField(h, header::kSubject, header::kNameWidth), "Hello");
  EXPECT_EQ(ReadMessage(dir.Path(), &state.index, 1, h),
            "Thanks!\nReplying in the same conference.\nEnd.\n");
  EXPECT_EQ(HeaderField(h, header::kSubject, header::kNameWidth), "Re: Hello");

  // The conference list counts the same; ALICE's "Hello" is the user's mail.
  const MessageSurvey survey = SurveyMessages(dir.Path(), control->userName);
  EXPECT_EQ(CountViewMessages(dir.Path(), 0, survey), 1);
  EXPECT_EQ(CountViewMessages(dir.Path(), 1, survey), 2);
  // Of the three messages one is to ALL, one to DEMO USER and one to ALICE, which leaves 1.
  // CountIndex gave 0 for the same selector because it does not use the survey.
  EXPECT_EQ(CountViewMessages(dir.Path(), kPersonalSelector, survey), 1);
}

}  // namespace
}  // namespace tavro
