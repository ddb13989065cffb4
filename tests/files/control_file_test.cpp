/*
 * Writes small control and door files into temporary directories, reads them back and compares the
 * parsed fields, down to the raw bytes of the packet stamp. A control test usually takes the
 * eleven valid lines of Head, changes what it is about, joins them with Lines and passes the text
 * to ReadControlText, which writes and parses it. Table tests make a new directory inside the
 * loop, so a file from one case cannot be read by the next. Files must be written before the
 * reader is called, because the readers get nothing but the directory path.
 */
#include "reader/files/control_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/packet_builder.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::ControlSpec;
using testsupport::PacketBuilder;
using testsupport::TempDir;

// Control.Dat of lines joined with CR LF, as packets carry it.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  // The last line gets a line end too, so a test that needs an unterminated last line has to cut
  // two bytes off the result.
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::string> Head(const std::string& line5 = "0,TESTBBS",
                              const std::string& line6 = "01-11-2026,12:00:00",
                              const std::string& line11 = "0") {
  return {"Test BBS", "City", "555", "Sysop", line5, line6, "USER", "", "0", "0", line11};
}

std::unique_ptr<ControlInfo> ReadControlText(const TempDir& dir, const std::string& text) {
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does not
  // compile in a function that returns one.
  EXPECT_TRUE(dir.Write("CONTROL.DAT", text));
  return ReadControlFile(dir.Path());
}

TEST(JoinPathTest, AddsOneSeparatorAndKeepsAnEmptyDirectoryCurrent) {
  EXPECT_EQ(JoinPath("bbs", "Control.Dat"), "bbs/Control.Dat");
  EXPECT_EQ(JoinPath("bbs/", "Control.Dat"), "bbs/Control.Dat");
  // A separator here would turn the current directory into the root, "/Control.Dat".
  EXPECT_EQ(JoinPath("", "Control.Dat"), "Control.Dat");
}

TEST(ControlFileTest, ReadsEveryFieldOfABuiltPacket) {
  TempDir dir;
  ControlSpec control;
  control.serial = "4711";
  // Listed out of order on purpose: the checks below expect 0, 3, 12, so they also prove that the
  // reader sorts.
  control.conferences = {{0, "Main Board"}, {12, "Programming Talk"}, {3, "Sale"}};
  ASSERT_TRUE(PacketBuilder(control).WriteDirectory(dir.Path()));

  const auto info = ReadControlFile(dir.Path());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->bbsName, "Test BBS");
  EXPECT_EQ(info->city, "Springfield, IL");
  EXPECT_EQ(info->phone, "555-555-0100");
  EXPECT_EQ(info->sysop, "Test Sysop");
  EXPECT_EQ(info->serial, 4711);
  EXPECT_EQ(info->bbsId, "TESTBBS");
  EXPECT_EQ(info->packetDate, "01-11-2026");
  EXPECT_EQ(info->packetTime, "12:00:00");
  EXPECT_EQ(info->userName, "TEST USER");
  // Fatal, since the indexing below would run past the end of a shorter list.
  ASSERT_EQ(info->conferenceCount, 3);
  ASSERT_EQ(info->conferences.size(), 3u);
  EXPECT_EQ(info->conferences[0].number, 0);
  EXPECT_STREQ(info->conferences[0].name, "Main Board");
  EXPECT_EQ(info->conferences[1].number, 3);
  EXPECT_STREQ(info->conferences[1].name, "Sale");
  EXPECT_EQ(info->conferences[2].number, 12);
  EXPECT_STREQ(info->conferences[2].name, "Programmin");  // cut to 10

  // The result is a position counted from 1, which leaves 0 free for "not found". Conference 12
  // sits at index 2, hence 3.
  EXPECT_EQ(FindConference(*info, 0), 1u);
  EXPECT_EQ(FindConference(*info, 12), 3u);
  EXPECT_EQ(FindConference(*info, 7), 0u);
}

// The comma decides acceptance, while the serial may be empty and then reads as 0. The serial
// keeps 16 bits: 65537 - 65536 = 1. Twenty nines are 10^20 - 1 and 10^20 is a multiple of 65536,
// so 65535 comes out whether the parse wraps or stops at a maximum with all bits set.
TEST(ControlFileTest, LineFiveGivesSerialAndIdOrRejectsTheFile) {
  struct Case {
    const char* line5;
    bool accepted;
    unsigned serial;
    const char* bbsId;
  } cases[] = {
      {"0,MYBBS", true, 0, "MYBBS"},
      {"123,MY,BBS", true, 123, "MY,BBS"},  // all text after the first comma
      {"65537,WRAP", true, 1, "WRAP"},      // 16 bits
      {"99999999999999999999,BIG", true, 65535, "BIG"},
      {",NOSERIAL", true, 0, "NOSERIAL"},
      {"NOCOMMA", false, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line5);
    TempDir dir;
    const auto info = ReadControlText(dir, Lines(Head(c.line5)));
    ASSERT_EQ(info != nullptr, c.accepted);
    // A rejected file gives a null pointer, so there are no fields to compare.
    if (!info) continue;
    EXPECT_EQ(info->serial, c.serial);
    EXPECT_EQ(info->bbsId, c.bbsId);
  }
}

// Trimming works on the whole line before it is split at the comma, and it stops at the first
// character. Four blanks therefore become one, an empty line stays empty, and the blank between
// date and comma survives.
TEST(ControlFileTest, TrimsTrailingBlanksButKeepsTheFirstCharacter) {
  TempDir dir;
  auto lines = Head("0,ID   ", "01-11-2026 ,12:00:00  ");
  lines[0] = "Padded Name   ";
  lines[1] = "    ";
  lines[2] = "";
  const auto info = ReadControlText(dir, Lines(lines));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->bbsName, "Padded Name");
  EXPECT_EQ(info->city, " ");
  EXPECT_EQ(info->phone, "");
  EXPECT_EQ(info->bbsId, "ID");
  EXPECT_EQ(info->packetDate, "01-11-2026 ");  // blanks inside the line stay
  EXPECT_EQ(info->packetTime, "12:00:00");
}

TEST(ControlFileTest, LineSixWithoutACommaIsADateWithoutTime) {
  TempDir dir;
  const auto info = ReadControlText(dir, Lines(Head("0,ID", "01-11-2026")));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->packetDate, "01-11-2026");
  EXPECT_EQ(info->packetTime, "");
}

TEST(ControlFileTest, LinesLongerThan127CharactersAreSplit) {
  TempDir dir;
  auto lines = Head();
  lines[0] = std::string(127, 'N') + "XYZ";
  lines.erase(lines.begin() + 1);  // the rest of line 1 takes line 2's place
  const auto info = ReadControlText(dir, Lines(lines));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->bbsName, std::string(127, 'N'));
  EXPECT_EQ(info->city, "XYZ");
  EXPECT_EQ(info->phone, "555");
}

TEST(ControlFileTest, AFileEndingBeforeLineElevenIsRejected) {
  for (std::size_t kept : {0u, 4u, 5u, 6u, 10u}) {
    SCOPED_TRACE(kept);
    TempDir dir;
    auto lines = Head();
    lines.resize(kept);
    EXPECT_EQ(ReadControlText(dir, Lines(lines)), nullptr);
    PacketStamp stamp;
    EXPECT_EQ(ReadPacketStamp(dir.Path(), stamp), 0);
  }
  TempDir dir;
  std::string eleven = Lines(Head());
  eleven.resize(eleven.size() - 2);  // line 11 without its line end still counts
  const auto info = ReadControlText(dir, eleven);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->conferenceCount, 1);
  EXPECT_EQ(info->conferences[0].number, 0);
  EXPECT_STREQ(info->conferences[0].name, "");
}

TEST(ControlFileTest, ConferenceListFollowsLineElevenAndIsSortedStably) {
  struct Case {
    const char* name;
    const char* line11;
    std::vector<std::string> pairs;
    unsigned count;
    std::vector<std::pair<unsigned, std::string>> expected;
  } cases[] = {
      {"sorted",
       "2",
       {"5", "Five", "0", "Zero", "2", "Two"},
       3,
       {{0, "Zero"}, {2, "Two"}, {5, "Five"}}},
      {"equal numbers keep their order",
       "2",
       {"5", "First", "2", "Two", "5", "Second"},
       3,
       {{2, "Two"}, {5, "First"}, {5, "Second"}}},
      {"minus one means none", "-1", {"5", "Five"}, 0, {}},
      {"so does any negative count", "-5", {"5", "Five"}, 0, {}},
      {"not a number means one", "many", {"5", "Five", "6", "Six"}, 1, {{5, "Five"}}},
      {"fewer pairs than announced", "2", {"7", "Seven"}, 3, {{0, ""}, {0, ""}, {7, "Seven"}}},
      {"unlisted entries go after the listed conference 0s",
       "4",
       {"9", "Nine", "0", "Zero", "3", "Three", "4", "Four"},
       5,
       {{0, "Zero"}, {0, ""}, {3, "Three"}, {4, "Four"}, {9, "Nine"}}},
      {"a line without a digit ends the list",
       "2",
       {"4", "Four", "x9", "Bad", "9", "Nine"},
       3,
       {{0, ""}, {0, ""}, {4, "Four"}}},
      {"a missing last name", "0", {"3"}, 1, {{3, ""}}},
      {"names without numbers count from 0",
       "2",
       {"Main Board", "9 Lives", "Chat"},
       3,
       {{0, "Main Board"}, {1, "9 Lives"}, {2, "Chat"}}},
      {"names without numbers, fewer than announced",
       "2",
       {"Main Board"},
       3,
       {{0, "Main Board"}, {0, ""}, {0, ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto lines = Head("0,ID", "01-11-2026,12:00:00", c.line11);
    lines.insert(lines.end(), c.pairs.begin(), c.pairs.end());
    const auto info = ReadControlText(dir, Lines(lines));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->conferenceCount, c.count);
    ASSERT_EQ(info->conferences.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(info->conferences[i].number, c.expected[i].first) << i;
      EXPECT_EQ(info->conferences[i].name, c.expected[i].second) << i;
    }
  }
}

TEST(ControlFileTest, MissingFileGivesNull) {
  TempDir dir;
  EXPECT_EQ(ReadControlFile(dir.Path()), nullptr);
  EXPECT_EQ(ReadDoorFile(dir.Path()), nullptr);
}

TEST(DoorFileTest, TakesTheValueAfterTheEqualsSignByPosition) {
  TempDir dir;
  ASSERT_TRUE(dir.Write(
      "DOOR.ID",
      Lines({"DOOR = MailBag", "VERSION=2.1", "SYSTEM    =    Lakeside BBS   ",
             "CONTROLNAME =", "NO EQUALS SIGN", "CONTROLTYPE = DROP", "CONTROLTYPE = REQUEST"})));
  const auto door = ReadDoorFile(dir.Path());
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->door, "MailBag");
  EXPECT_EQ(door->version, "2.1");
  EXPECT_EQ(door->system, "Lakeside BBS");
  EXPECT_EQ(door->controlName, "");
  EXPECT_EQ(door->addCommand, "");
  EXPECT_EQ(door->dropCommand, "DROP");
}

TEST(DoorFileTest, ShortFileLeavesTheRestEmpty) {
  TempDir dir;
  // The last line has no line end and must still count. The file name differs in case from the
  // test above and is found all the same.
  ASSERT_TRUE(dir.Write("Door.ID", "DOOR = X\r\nVERSION = 1"));
  const auto door = ReadDoorFile(dir.Path());
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->door, "X");
  EXPECT_EQ(door->version, "1");
  EXPECT_EQ(door->system, "");
}

TEST(PacketStampTest, KeepsTheLeadingCharactersOfEachPart) {
  struct Case {
    const char* line5;
    const char* line6;
    int result;
    const char* bbsId;
    const char* date;
    const char* time;
  } cases[] = {
      {"0,LAKESIDE", "03-14-1994,22:41:07", 1, "LAKESIDE", "03-14-1994", "22:41:07"},
      {"0,LONGERNAME", "03-14-19945,22:41:07:99", 1, "LONGERNA", "03-14-1994", "22:41:07"},
      {"0,ID", "03-14-1994", 1, "ID", "03-14-1994", ""},
      {"0,", ",", 1, "", "", ""},
      {"NOCOMMA", "03-14-1994,22:41:07", 0, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line5);
    TempDir dir;
    ASSERT_TRUE(dir.Write("CONTROL.DAT", Lines(Head(c.line5, c.line6))));
    PacketStamp stamp;
    // The filler shows up any byte the reader leaves unset, including those after a string's
    // terminator.
    std::memset(static_cast<void*>(&stamp), 'x', sizeof stamp);
    EXPECT_EQ(ReadPacketStamp(dir.Path(), stamp), c.result);
    EXPECT_STREQ(stamp.bbsId, c.bbsId);
    EXPECT_STREQ(stamp.packetDate, c.date);
    EXPECT_STREQ(stamp.packetTime, c.time);

    TextFile stream = TextFile::Open(dir.File("control.dat"));
    ASSERT_TRUE(stream);
    PacketStamp fromStream;
    EXPECT_EQ(ReadPacketStampFrom(stream, fromStream), c.result);
    // Comparing all bytes, not just the strings, holds both readers to the same stamp even though
    // one started from filler and the other from a fresh object.
    EXPECT_EQ(std::memcmp(&stamp, &fromStream, sizeof stamp), 0);
  }
}

TEST(PacketStampTest, MissingControlFileFailsWithAZeroStamp) {
  TempDir dir;
  PacketStamp stamp;
  std::memset(static_cast<void*>(&stamp), 'x', sizeof stamp);
  // Failure has to clear the stamp as well, so a caller cannot mistake old contents for a packet's
  // identity.
  EXPECT_EQ(ReadPacketStamp(dir.Path(), stamp), 0);
  const PacketStamp zero;
  EXPECT_EQ(std::memcmp(&stamp, &zero, sizeof stamp), 0);
}

}  // namespace
}  // namespace tavro
