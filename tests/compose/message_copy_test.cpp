#include "reader/compose/message_copy.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "header_fields.h"
#include "reader/platform/fault_injection.h"
#include "reader/platform/file_system.h"
#include "tests/support/temp_dir.h"

namespace tavro {
namespace {

using testsupport::HeaderWith;
using testsupport::ReadFileBytes;
using testsupport::TempDir;

ControlInfo Bbs(const std::string& id, const std::string& conferenceName) {
  ControlInfo control;
  control.bbsId = id;
  ConferenceEntry conference;
  conference.number = 2;
  std::snprintf(conference.name, sizeof conference.name, "%.10s", conferenceName.c_str());
  if (conferenceName.size() > 10) conference.longName = conferenceName;
  control.conferences.push_back(conference);
  control.conferenceCount = 1;
  return control;
}

MessageHeader Header(const char conference[2]) {
  MessageHeader header = HeaderWith({{header::kNumber, "1234"},
                                     {header::kDate, "12-20-26"},
                                     {header::kTime, "09:15"},
                                     {header::kTo, "ALL"},
                                     {header::kFrom, "JOE SYSOP"},
                                     {header::kSubject, "Box art"}});
  header.bytes[header::kConference] = static_cast<unsigned char>(conference[0]);
  header.bytes[header::kConference + 1] = static_cast<unsigned char>(conference[1]);
  return header;
}

TEST(MessageCopy, HeaderBlockNamesTheMessagesParticulars) {
  const std::string blank25(25, ' ');
  EXPECT_EQ(CopyHeaderBlock(Bbs("TESTBBS", "General"), Header("\x02\x00")),
            "TESTBBS \nConf: 2/General\nMsg:  1234    12-20-26 09:15\n"
            "From: JOE SYSOP" +
                std::string(16, ' ') + "\nTo:   ALL" + std::string(22, ' ') + "\nSubj: Box art" +
                std::string(18, ' ') + "\n\n");
  // A long id is cut to 8 characters; a conference the packet does not
  // list has no name; the whole conference name is the one shown.
  EXPECT_EQ(CopyHeaderBlock(Bbs("LONGBBSID9", "General"), Header("\x07\x00")).substr(0, 18),
            "LONGBBSI\nConf: 7/\n");
  const std::string block =
      CopyHeaderBlock(Bbs("TESTBBS", "The Whole Name Of A Conference"), Header("\x02\x00"));
  EXPECT_NE(block.find("Conf: 2/The Whole Name Of A Conference\n"), std::string::npos);
  // Never more than the block's room.
  EXPECT_EQ(CopyHeaderBlock(Bbs("TESTBBS", std::string(300, 'n')), Header("\x02\x00")).size(),
            kCopyHeaderLimit - 1);
}

// Appending adds after what the file holds (a missing file is made);
// replacing leaves only the new text.
TEST(MessageCopy, FileIsAppendedToOrReplaced) {
  TempDir home;
  const std::string path = home.File("copy.txt");
  ASSERT_TRUE(WriteCopyFile(path, "first\n", true));
  ASSERT_TRUE(WriteCopyFile(path, "second\n", true));
  EXPECT_EQ(ReadFileBytes(path), "first\nsecond\n");
  ASSERT_TRUE(WriteCopyFile(path, "third\n", false));
  EXPECT_EQ(ReadFileBytes(path), "third\n");
  EXPECT_FALSE(WriteCopyFile(home.File("no/such/dir.txt"), "x", true));
  EXPECT_FALSE(WriteCopyFile(home.File("no/such/dir.txt"), "x", false));
}

// A failing write leaves the file as it was, whichever way it was to
// change: a replacement never empties it first, an appended tail goes.
TEST(MessageCopy, FailedWriteLeavesTheFileAsItWas) {
  const struct {
    SystemCall call;
    int error;
    bool append;
  } faults[] = {{SystemCall::Write, ENOSPC, false},
                {SystemCall::Write, ENOSPC, true},
                {SystemCall::Sync, EIO, false},
                {SystemCall::Sync, EIO, true},
                {SystemCall::Rename, EIO, false}};
  for (const auto& fault : faults) {
    SCOPED_TRACE(std::to_string(static_cast<int>(fault.call)) + (fault.append ? " append" : ""));
    TempDir home;
    const std::string path = home.File("copy.txt");
    ASSERT_TRUE(home.Write("copy.txt", "kept text\n"));
    ArmFault({fault.call, 1, fault.error, true});
    EXPECT_FALSE(WriteCopyFile(path, std::string(10000, 'x'), fault.append));
    DisarmFault();
    EXPECT_EQ(ReadFileBytes(path), "kept text\n");
    EXPECT_FALSE(FileExists(path + kNewFileSuffix));
  }
}

}  // namespace
}  // namespace tavro
